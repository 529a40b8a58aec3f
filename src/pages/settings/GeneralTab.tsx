import clsx from 'clsx';
import { ShieldAlert, SlidersHorizontal } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { ADMIN_ACCOUNT_NOTE, AUTO_ELEVATE_SWITCH, BEHAVIOUR_SWITCHES, RESTORE_POINT_SWITCH } from '../SettingsPage.data';
import DatabaseSection from './DatabaseSection';
import { SettingsSection, UnavailableRow } from './SettingsSection';

export default function GeneralTab() {
  const isAdmin = useAppStore((s) => s.isAdmin);
  return (
    <div className="space-y-6">
      <SettingsSection icon={SlidersHorizontal} title="Application Behavior">
        {BEHAVIOUR_SWITCHES.map((s) => (
          <UnavailableRow key={s.label} item={s} />
        ))}
      </SettingsSection>

      <SettingsSection icon={ShieldAlert} title="Admin & Safety">
        <div className="rounded-xl border border-kesta-warning/30 bg-kesta-warning/5 p-4">
          <p className="font-medium text-kesta-warning">Administrator Access</p>
          <p className="mt-1 text-body-sm text-kesta-text-muted" data-testid="admin-status">
            Quillbright requires administrator privileges for most tweaks. Current status:{' '}
            <strong className={clsx(isAdmin ? 'text-kesta-success' : 'text-kesta-error')}>
              {isAdmin ? 'Running as Administrator' : 'Standard User'}
            </strong>
          </p>
          <p className="mt-2 text-body-sm text-kesta-text-muted" data-testid="admin-account-note">
            {ADMIN_ACCOUNT_NOTE}
          </p>
        </div>
        <UnavailableRow item={AUTO_ELEVATE_SWITCH} />
        <UnavailableRow item={RESTORE_POINT_SWITCH} />
      </SettingsSection>

      <DatabaseSection />
    </div>
  );
}
