import clsx from 'clsx';
import { LayoutPanelLeft, Paintbrush, Palette } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { ACCENT_NOTE, ACCENT_SWATCHES, COMPACT_SWITCH, THEME_CHOICES, THEME_NOTE } from '../SettingsPage.data';
import { SettingsSection, ToggleRow, UnavailableRow } from './SettingsSection';

export default function AppearanceTab() {
  const theme = useAppStore((s) => s.theme);
  const animations = useAppStore((s) => s.animations);
  const setAnimations = useAppStore((s) => s.setAnimations);
  const setTheme = useAppStore((s) => s.setTheme);
  const isSidebarOpen = useAppStore((s) => s.isSidebarOpen);
  const setSidebarOpen = useAppStore((s) => s.setSidebarOpen);
  return (
    <div className="space-y-6">
      <SettingsSection icon={Palette} title="Theme">
        <div className="flex flex-wrap gap-2" role="group" aria-label="Theme">
          {THEME_CHOICES.map((t) => (
            <button
              key={t.value}
              type="button"
              className={theme === t.value ? 'kesta-btn-primary' : 'kesta-btn-secondary'}
              aria-pressed={theme === t.value}
              onClick={() => setTheme(t.value)}
            >
              {t.label}
            </button>
          ))}
        </div>
        <p className="text-body-sm text-kesta-text-muted">{THEME_NOTE}</p>
      </SettingsSection>

      <SettingsSection icon={LayoutPanelLeft} title="UI Preferences">
        <ToggleRow
          label="Enable Animations"
          description="Smooth transitions and micro-animations"
          checked={animations}
          onChange={setAnimations}
        />
        <UnavailableRow item={COMPACT_SWITCH} />
        <ToggleRow
          label="Collapsible Sidebar"
          description="Allow sidebar to collapse to icons only"
          checked={isSidebarOpen}
          onChange={setSidebarOpen}
        />
      </SettingsSection>

      <SettingsSection icon={Paintbrush} title="Accent Color">
        <p className="text-body-sm text-kesta-text-muted">{ACCENT_NOTE}</p>
        <div className="flex flex-wrap gap-3">
          {ACCENT_SWATCHES.map((s, i) => (
            <span
              key={s.hex}
              title={s.title}
              aria-label={`${s.title} ${s.hex}`}
              role="img"
              className={clsx('h-10 w-10 rounded-xl border-2', i === 0 ? 'border-kesta-text' : 'border-kesta-border')}
              style={{ backgroundColor: s.hex }}
            />
          ))}
        </div>
      </SettingsSection>
    </div>
  );
}
