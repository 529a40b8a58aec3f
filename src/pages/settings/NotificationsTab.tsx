import { Bell, History } from 'lucide-react';
import { useNotify } from '../../components/kit/notify';
import { useAppStore } from '../../store/appStore';
import { NOTICE_KIND_SWITCHES, NOTICE_NOTE } from '../SettingsPage.data';
import { SettingsSection, ToggleRow } from './SettingsSection';

export default function NotificationsTab() {
  const clearNotifications = useAppStore((s) => s.clearNotifications);
  const prefs = useAppStore((s) => s.noticePrefs);
  const setNoticePref = useAppStore((s) => s.setNoticePref);
  const notify = useNotify();

  const clearHistory = () => {
    clearNotifications();
    notify.success('Notification History Cleared', 'All notification history has been removed.');
  };

  return (
    <div className="space-y-6">
      <SettingsSection icon={Bell} title="Notifications">
        <p className="text-body-sm text-kesta-text-muted">{NOTICE_NOTE}</p>
        <ToggleRow
          label="Enable Notifications"
          description="Show toast notifications for operations"
          checked={prefs.enabled}
          onChange={(v) => setNoticePref('enabled', v)}
        />
        {/* The kinds stay settable while toasts are off, so turning them on
            again brings back the same choice. */}
        {NOTICE_KIND_SWITCHES.map((s) => (
          <ToggleRow
            key={s.key}
            label={s.label}
            description={s.description}
            checked={prefs[s.key]}
            onChange={(v) => setNoticePref(s.key, v)}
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
