import clsx from 'clsx';

// A small labelled box for one recorded value (an id, a registry value, a
// time), wrapping long values instead of widening the card. `accent` draws
// the value in the accent colour (a recommended value beside the current).
export default function ValueBox({
  label,
  value,
  mono = true,
  accent = false,
}: {
  label: string;
  value: string;
  mono?: boolean;
  accent?: boolean;
}) {
  return (
    <div className="rounded-lg border bg-kesta-bg/60 px-3 py-2">
      <p className="text-xs text-kesta-text-dim">{label}</p>
      <p className={clsx('break-all text-body-sm', mono && 'font-mono', accent && 'text-kesta-accent')}>{value}</p>
    </div>
  );
}
