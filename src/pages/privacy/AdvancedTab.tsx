import { AlertTriangle } from 'lucide-react';
import { GROUP_POLICY_HINTS, type PrivacySetting } from '../Privacy.data';
import type { SettingRow } from './parts';

export default function AdvancedTab({ searched, row }: { searched: PrivacySetting[]; row: SettingRow }) {
  return (
    <div className="space-y-4">
      <section className="kesta-card flex items-start gap-3 border-kesta-warning/30 bg-kesta-warning/5" aria-label="Advanced Privacy Settings">
        <AlertTriangle className="mt-0.5 h-5 w-5 shrink-0 text-kesta-warning" aria-hidden />
        <div>
          <h2 className="font-semibold">Advanced Privacy Settings</h2>
          <p className="text-body-sm text-kesta-text-muted">
            These settings modify registry values directly and may affect system stability. Only change if you understand the
            implications.
          </p>
        </div>
      </section>
      <section className="kesta-card space-y-3" aria-label="Registry-Based Settings">
        <h2 className="text-heading-md font-semibold">Registry-Based Settings</h2>
        <ul className="space-y-2">
          {searched.filter((s) => s.risk === 'high' || s.registryPath).map((s) =>
            row(
              s,
              s.registryPath && (
                <p className="break-all font-mono text-xs text-kesta-text-dim" data-testid={`registry-${s.id}`}>
                  {s.registryPath}\{s.registryValue}
                </p>
              ),
            ),
          )}
        </ul>
      </section>
      <section className="kesta-card space-y-3" aria-label="Group Policy / MDM Settings">
        <h2 className="text-heading-md font-semibold">Group Policy / MDM Settings</h2>
        <ul className="space-y-2">
          {GROUP_POLICY_HINTS.map((g) => (
            <li key={g.name} className="rounded-xl border p-3">
              <p className="font-medium">{g.name}</p>
              <p className="text-body-sm text-kesta-text-muted">{g.line}</p>
            </li>
          ))}
        </ul>
      </section>
    </div>
  );
}
