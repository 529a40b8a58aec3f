import { Globe, ShieldCheck } from 'lucide-react';
import { EXTERNAL_CONNECTIONS, PRIVACY_FIRST_TEXT, STATISTICS_SWITCH } from '../SettingsPage.data';
import { SettingsSection, UnavailableRow } from './SettingsSection';

export default function PrivacyTab() {
  return (
    <div className="space-y-6">
      <SettingsSection icon={ShieldCheck} title="Quillbright Telemetry">
        <div className="rounded-xl border border-kesta-success/30 bg-kesta-success/5 p-4">
          <p className="font-medium text-kesta-success">Privacy First</p>
          <p className="mt-1 text-body-sm text-kesta-text-muted" data-testid="privacy-first">
            {PRIVACY_FIRST_TEXT}
          </p>
        </div>
        <UnavailableRow item={STATISTICS_SWITCH} />
      </SettingsSection>
      <SettingsSection icon={Globe} title="External Connections">
        <ul className="space-y-2">
          {EXTERNAL_CONNECTIONS.map((c) => (
            <li key={c.label} className="flex items-center justify-between gap-4 rounded-xl border bg-kesta-bg/40 p-3">
              <div className="min-w-0">
                <p className="font-medium">{c.label}</p>
                <p className="text-body-sm text-kesta-text-muted">{c.text}</p>
              </div>
              <span className={c.used ? 'kesta-badge-success' : 'kesta-badge-dim'}>{c.badge}</span>
            </li>
          ))}
        </ul>
      </SettingsSection>
    </div>
  );
}
