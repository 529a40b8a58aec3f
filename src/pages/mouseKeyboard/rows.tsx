import { type ReactNode } from 'react';
import Switch from '../../components/ui/Switch';

export function Card({ title, line, children }: { title: string; line?: string; children: ReactNode }) {
  return (
    <section className="kesta-card space-y-4" aria-label={title}>
      <div>
        <h2 className="text-heading-md font-semibold">{title}</h2>
        {line && <p className="text-body-sm text-kesta-text-muted">{line}</p>}
      </div>
      {children}
    </section>
  );
}

interface SliderRowProps {
  label: string;
  line?: string;
  min: number;
  max: number;
  step: number;
  unit: string;
  value: number;
  note?: string;
  // Without it the slider is read-only and shows the value as it stands.
  onChange?: (value: number) => void;
  children?: ReactNode;
}

export function SliderRow({ label, line, min, max, step, unit, value, note, onChange, children }: SliderRowProps) {
  return (
    <div className="space-y-1.5">
      <div className="flex items-center justify-between gap-3">
        <span className="text-body-sm font-medium">{label}</span>
        <span className="font-mono text-body-sm text-kesta-accent" data-testid={`value-${label}`}>
          {value}
          {unit}
        </span>
      </div>
      {line && <p className="text-xs text-kesta-text-muted">{line}</p>}
      <input
        type="range"
        className="w-full accent-kesta-accent"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        disabled={!onChange}
        aria-readonly={!onChange || undefined}
        onChange={onChange ? (e) => onChange(Number(e.target.value)) : undefined}
        readOnly={!onChange}
      />
      {note && (
        <p className="text-xs text-kesta-text-muted" data-testid={`note-${label}`}>
          {note}
        </p>
      )}
      {children}
    </div>
  );
}

interface SwitchRowProps {
  label: string;
  line?: string;
  checked: boolean;
  disabled?: boolean;
  note?: string;
  onChange: (value: boolean) => void;
}

export function SwitchRow({ label, line, checked, disabled, note, onChange }: SwitchRowProps) {
  return (
    <div className="flex items-start justify-between gap-4">
      <div className="min-w-0">
        <p className="text-body-sm font-medium">{label}</p>
        {line && <p className="text-xs text-kesta-text-muted">{line}</p>}
        {note && <p className="text-xs text-kesta-warning">{note}</p>}
      </div>
      <Switch checked={checked} label={label} disabled={disabled} onChange={onChange} />
    </div>
  );
}
