import clsx from 'clsx';
import { ShieldAlert, SlidersHorizontal } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { BEHAVIOUR_SWITCHES } from '../SettingsPage.data';
import DatabaseSection from './DatabaseSection';
import { SettingsSection, ToggleRow } from './SettingsSection';
import type { PrefsProps } from './types';

export default function GeneralTab({ prefs, setPref }: PrefsProps) {
  const isAdmin = useAppStore((s) => s.isAdmin);
  return (
    <div className="space-y-6">
      <SettingsSection icon={SlidersHorizontal} title="Application Behavior">
        {BEHAVIOUR_SWITCHES.map((s) => (
          <ToggleRow
            key={s.key}
            label={s.label}
            description={s.description}
            checked={prefs[s.key] === true}
            onChange={(v) => setPref(s.key, v)}
          />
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
        </div>
        <ToggleRow
          label="Auto-Elevate for Tweaks"
          description="Automatically request UAC when applying tweaks that require admin"
          checked={prefs.autoElevate}
          onChange={(v) => setPref('autoElevate', v)}
        />
        {/* Nothing creates restore points before a tweak, so the switch cannot claim to. */}
        <ToggleRow
          label="Create Restore Points"
          description="Automatically create Windows restore point before applying tweaks"
          checked={false}
          unavailable
        />
      </SettingsSection>

      <DatabaseSection />
    </div>
  );
}
