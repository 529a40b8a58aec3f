import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import Switch from '../../components/ui/Switch';
import type { UnavailableSwitch } from '../SettingsPage.data';

export function SettingsSection({ icon: Icon, title, children }: { icon: LucideIcon; title: string; children: ReactNode }) {
  return (
    <section className="kesta-card" aria-label={title}>
      <div className="mb-4 flex items-center gap-3">
        <span className="flex h-9 w-9 items-center justify-center rounded-lg bg-kesta-accent/10 text-kesta-accent">
          <Icon className="h-4 w-4" aria-hidden />
        </span>
        <h2 className="text-heading-md font-semibold">{title}</h2>
      </div>
      <div className="space-y-3">{children}</div>
    </section>
  );
}

interface ToggleRowProps {
  label: string;
  description: string;
  checked: boolean;
  onChange?: (next: boolean) => void;
  // Drawn off and disabled, with a note that nothing does it and why.
  unavailable?: boolean;
  reason?: string;
}

export function ToggleRow({ label, description, checked, onChange, unavailable, reason }: ToggleRowProps) {
  return (
    <div className="flex items-center justify-between gap-4 rounded-xl border bg-kesta-bg/40 p-3" data-testid="toggle-row">
      <div className="min-w-0">
        <p className="flex flex-wrap items-center gap-2 font-medium">
          {label}
          {unavailable && <span className="kesta-badge-dim">Not available</span>}
        </p>
        <p className="text-body-sm text-kesta-text-muted">{description}</p>
        {unavailable && reason && (
          <p className="mt-1 text-body-xs text-kesta-text-dim" data-testid="unavailable-reason">
            {reason}
          </p>
        )}
      </div>
      <Switch
        label={label}
        checked={unavailable ? false : checked}
        disabled={unavailable}
        onChange={(next) => onChange?.(next)}
      />
    </div>
  );
}

// A switch for something Quillbright does not do: off, disabled, and why.
export function UnavailableRow({ item }: { item: UnavailableSwitch }) {
  return <ToggleRow label={item.label} description={item.description} checked={false} unavailable reason={item.reason} />;
}
