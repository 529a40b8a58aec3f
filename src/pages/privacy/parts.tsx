import { type ReactNode } from 'react';
import { type PrivacySetting } from '../Privacy.data';

export function Stat({ label, value, note }: { label: string; value: string; note?: string }) {
  return (
    <div className="kesta-stat-card" data-testid={`stat-${label}`}>
      <p className="text-body-sm text-kesta-text-muted">{label}</p>
      <p className="mt-1 text-display-sm font-bold tabular-nums">{value}</p>
      {note && <p className="text-body-xs text-kesta-text-dim">{note}</p>}
    </div>
  );
}

// Draws one setting's row, with anything the tab adds under it.
export type SettingRow = (s: PrivacySetting, extra?: ReactNode) => ReactNode;
