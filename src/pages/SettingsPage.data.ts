import type { Theme } from '../store/appStore';

export type SettingsTab = 'general' | 'appearance' | 'notifications' | 'privacy' | 'advanced' | 'about';

export const SETTINGS_TABS: readonly { id: SettingsTab; label: string }[] = [
  { id: 'general', label: 'General' },
  { id: 'appearance', label: 'Appearance' },
  { id: 'notifications', label: 'Notifications' },
  { id: 'privacy', label: 'Privacy' },
  { id: 'advanced', label: 'Advanced' },
  { id: 'about', label: 'About' },
];

// Switches that only hold their value while the page is open: nothing
// stores them and nothing else reads them.
export interface PagePrefs {
  showSplash: boolean;
  minimizeToTray: boolean;
  startMinimized: boolean;
  autoCheckUpdates: boolean;
  autoElevate: boolean;
  enableAnimations: boolean;
  compactMode: boolean;
  enableNotifications: boolean;
  anonymousStatistics: boolean;
  language: string;
}

export const DEFAULT_PREFS: PagePrefs = {
  showSplash: true,
  minimizeToTray: false,
  startMinimized: false,
  autoCheckUpdates: true,
  autoElevate: false,
  enableAnimations: true,
  compactMode: false,
  enableNotifications: true,
  anonymousStatistics: false,
  language: 'en',
};

export const BEHAVIOUR_SWITCHES: readonly { key: keyof PagePrefs; label: string; description: string }[] = [
  { key: 'showSplash', label: 'Show Splash Screen', description: 'Display animated splash on startup' },
  { key: 'minimizeToTray', label: 'Minimize to System Tray', description: 'Hide window to tray instead of taskbar' },
  { key: 'startMinimized', label: 'Start Minimized', description: 'Launch directly to system tray' },
  { key: 'autoCheckUpdates', label: 'Auto-Check for Updates', description: 'Check for new versions on startup' },
];

export const THEME_CHOICES: readonly { value: Theme; label: string }[] = [
  { value: 'dark', label: 'Dark' },
  { value: 'light', label: 'Light' },
  { value: 'system', label: 'System' },
];
export const THEME_NOTE = 'Quillbright uses a custom dark charcoal theme with red accents. Light mode is experimental.';

export const ACCENT_NOTE =
  'Quillbright signature red accent (#E63946). Custom accent colors coming in a future update.';
export const ACCENT_SWATCHES: readonly { hex: string; title: string }[] = [
  { hex: '#E63946', title: 'Default (Rose)' },
  { hex: '#EF4444', title: 'Red' },
  { hex: '#F97316', title: 'Orange' },
  { hex: '#22C55E', title: 'Green' },
  { hex: '#3B82F6', title: 'Blue' },
  { hex: '#A855F7', title: 'Purple' },
];

export const NOTICE_KIND_SWITCHES = [
  { label: 'Success Notifications', description: 'Notify when tweaks apply successfully' },
  { label: 'Error Notifications', description: 'Notify when operations fail' },
  { label: 'Info Notifications', description: 'Notify for informational events' },
] as const;

export const PRIVACY_FIRST_TEXT =
  'Quillbright does not collect any usage data, crash reports, or analytics. All operations run locally on your machine. The AI assistant runs entirely offline with a bundled model.';

// What the program really does for each kind of connection: it opens none
// of them, so none is listed as happening.
export const EXTERNAL_CONNECTIONS: readonly { label: string; text: string; badge: string; used: boolean }[] = [
  { label: 'Update Checks', text: 'Not built in: no update service is contacted', badge: 'Never', used: false },
  { label: 'AI Model Download', text: 'Not built in: a model is placed in the models folder by hand', badge: 'Never', used: false },
  {
    label: 'Hardware Detection',
    text: "Quillbright's own system-information reader and Windows Management Instrumentation",
    badge: 'Local only',
    used: true,
  },
  { label: 'Game Detection', text: 'Local registry scan', badge: 'Local only', used: true },
];

export const LANGUAGES: readonly { value: string; label: string }[] = [
  { value: 'en', label: 'English' },
  { value: 'de', label: 'Deutsch' },
  { value: 'es', label: 'Español' },
  { value: 'fr', label: 'Français' },
  { value: 'ja', label: '日本語' },
  { value: 'zh', label: '中文' },
  { value: 'ru', label: 'Русский' },
];

export const CLEAR_HISTORY_QUESTION = 'Delete ALL optimization history? This cannot be undone.';
export const FACTORY_RESET_GUIDANCE =
  'Quillbright has no one-step reset. To put tweaks back to their Windows defaults, open the Restore Centre: roll back single changes from its History tab, or restore a saved restore point.';

export const APP_VERSION = '0.1.0';
export const DEFAULT_OS_TEXT = 'Windows';

export const ABOUT_FACTS: readonly { label: string; value: string }[] = [
  { label: 'License', value: 'MIT License' },
  { label: 'AI Engine', value: 'Kesta AI (offline)' },
  { label: 'Data Storage', value: 'Local only (SQLite)' },
];

export const CREDITS: readonly string[] = [
  'WebKitGTK and WebView2: the desktop windows the interface is shown in',
  'React: the page framework',
  'Vite: the front-end build tool',
  'Tailwind CSS: the stylesheet framework',
  'Framer Motion: animations',
  'Zustand: the interface state store',
  "Quillbright's platform layer: system and hardware readings",
  'SQLite with a small C++ wrapper: the local database',
  'Lucide: the icon set',
];
