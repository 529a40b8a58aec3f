import clsx from 'clsx';

interface SwitchProps {
  checked: boolean;
  onChange: (next: boolean) => void;
  label: string;
  disabled?: boolean;
  busy?: boolean;
}

// An on/off control. `label` names it for assistive technology.
export default function Switch({ checked, onChange, label, disabled, busy }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      aria-busy={busy || undefined}
      disabled={disabled || busy}
      onClick={() => onChange(!checked)}
      className={clsx(
        'relative inline-flex h-6 w-11 shrink-0 items-center rounded-full border transition-colors duration-150',
        'focus:outline-none focus-visible:ring-2 focus-visible:ring-kesta-accent focus-visible:ring-offset-2 focus-visible:ring-offset-kesta-bg',
        'disabled:cursor-not-allowed disabled:opacity-50',
        // The off track is a mid grey in both looks, so the switch reads as a
        // control and not as an empty box.
        checked ? 'border-kesta-accent bg-kesta-accent' : 'border-kesta-text-dim/60 bg-kesta-text-dim/45',
        busy && 'animate-pulse-soft',
      )}
    >
      <span
        className={clsx(
          'inline-block h-4 w-4 rounded-full bg-white shadow transition-transform duration-150',
          checked ? 'translate-x-6' : 'translate-x-1',
        )}
      />
    </button>
  );
}
