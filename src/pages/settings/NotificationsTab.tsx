import { Bell, History } from 'lucide-react';
import { useState } from 'react';
import { useNotify } from '../../components/kit/notify';
import { useAppStore } from '../../store/appStore';
import { NOTICE_KIND_SWITCHES } from '../SettingsPage.data';
import { SettingsSection, ToggleRow } from './SettingsSection';
import type { PrefsProps } from './types';

export default function NotificationsTab({ prefs, setPref }: PrefsProps) {
  const clearNotifications = useAppStore((s) => s.clearNotifications);
  const notify = useNotify();
  // These three live with the tab and are on again whenever it is shown.
  const [kinds, setKinds] = useState<boolean[]>(() => NOTICE_KIND_SWITCHES.map(() => true));

  const clearHistory = () => {
    clearNotifications();
    notify.success('Notification History Cleared', 'All notification history has been removed.');
  };

  return (
    <div className="space-y-6">
      <SettingsSection icon={Bell} title="Notifications">
        <ToggleRow
          label="Enable Notifications"
          description="Show toast notifications for operations"
          checked={prefs.enableNotifications}
          onChange={(v) => setPref('enableNotifications', v)}
        />
        {NOTICE_KIND_SWITCHES.map((s, i) => (
          <ToggleRow
            key={s.label}
            label={s.label}
            description={s.description}
            checked={kinds[i]}
            onChange={(v) => setKinds((prev) => prev.map((k, j) => (j === i ? v : k)))}
          />
        ))}
      </SettingsSection>
      <SettingsSection icon={History} title="Notification History">
        <div>
          <button type="button" className="kesta-btn-secondary" onClick={clearHistory}>
            Clear History
          </button>
        </div>
      </SettingsSection>
    </div>
  );
}
