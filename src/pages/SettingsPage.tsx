import clsx from 'clsx';
import { Bell, Info, Palette, Settings, Shield, Wrench, type LucideIcon } from 'lucide-react';
import { useState } from 'react';
import PageHeader from '../components/ui/PageHeader';
import AboutTab from './settings/AboutTab';
import AdvancedTab from './settings/AdvancedTab';
import AppearanceTab from './settings/AppearanceTab';
import GeneralTab from './settings/GeneralTab';
import NotificationsTab from './settings/NotificationsTab';
import PrivacyTab from './settings/PrivacyTab';
import { SETTINGS_TABS, type SettingsTab } from './SettingsPage.data';

const tabIcons: Record<SettingsTab, LucideIcon> = {
  general: Settings,
  appearance: Palette,
  notifications: Bell,
  privacy: Shield,
  advanced: Wrench,
  about: Info,
};

export default function SettingsPage() {
  const [activeTab, setActiveTab] = useState<SettingsTab>('general');

  return (
    <div className="space-y-6">
      <PageHeader title="Settings" subtitle="Configure Quillbright behavior and appearance" />
      {/* Four to a row where a card holds its label whole, fewer on narrower
          windows, so no label breaks inside a word. */}
      <div className="grid grid-cols-2 gap-4 md:grid-cols-3 xl:grid-cols-4" role="tablist" aria-label="Settings sections">
        {SETTINGS_TABS.map((t) => {
          const Icon = tabIcons[t.id];
          const active = t.id === activeTab;
          return (
            <button
              key={t.id}
              type="button"
              role="tab"
              aria-selected={active}
              className={clsx(
                'kesta-card-sm kesta-card-hover flex items-center gap-3 text-left',
                active && 'border-kesta-accent ring-1 ring-kesta-accent',
              )}
              onClick={() => setActiveTab(t.id)}
            >
              <span
                className={clsx(
                  'flex h-9 w-9 items-center justify-center rounded-lg',
                  active ? 'bg-kesta-accent/15 text-kesta-accent' : 'bg-kesta-panel-hover text-kesta-text-muted',
                )}
              >
                <Icon className="h-4 w-4" aria-hidden />
              </span>
              <span className={clsx('min-w-0 font-medium', active ? 'text-kesta-accent' : 'text-kesta-text')}>{t.label}</span>
            </button>
          );
        })}
      </div>
      <div role="tabpanel" aria-label={SETTINGS_TABS.find((t) => t.id === activeTab)?.label}>
        {activeTab === 'general' && <GeneralTab />}
        {activeTab === 'appearance' && <AppearanceTab />}
        {activeTab === 'notifications' && <NotificationsTab />}
        {activeTab === 'privacy' && <PrivacyTab />}
        {activeTab === 'advanced' && <AdvancedTab />}
        {activeTab === 'about' && <AboutTab />}
      </div>
    </div>
  );
}
