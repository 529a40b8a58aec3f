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

// Switches of things Quillbright does not do (yet). Each is drawn off and
// disabled with the reason, so no switch shows ON that nothing reads.
export interface UnavailableSwitch {
  label: string;
  description: string;
  reason: string;
}

export const BEHAVIOUR_SWITCHES: readonly UnavailableSwitch[] = [
  {
    label: 'Show Splash Screen',
    description: 'Display animated splash on startup',
    reason: 'The splash always opens first: it shows the start-up while Quillbright sets itself up.',
  },
  {
    label: 'Minimize to System Tray',
    description: 'Hide window to tray instead of taskbar',
    reason: 'Quillbright has no tray icon.',
  },
  {
    label: 'Start Minimized',
    description: 'Launch directly to system tray',
    reason: 'Quillbright has no tray icon, so it always opens its window.',
  },
  {
    label: 'Auto-Check for Updates',
    description: 'Check for new versions on startup',
    reason: 'No update service is built in: Quillbright contacts no server.',
  },
];

export const AUTO_ELEVATE_SWITCH: UnavailableSwitch = {
  label: 'Auto-Elevate for Tweaks',
  description: 'Automatically request UAC when applying tweaks that require admin',
  reason: 'Quillbright cannot ask for elevation while running: start it with "Run as administrator" instead.',
};

// Windows elevates a standard account by running the program as the
// administrator whose password was typed, not as the user signed in.
export const ADMIN_ACCOUNT_NOTE =
  'On a standard account, Windows runs Quillbright as the administrator whose password you typed at its prompt: ' +
  "Quillbright's data and history, its downloads and every tweak of user settings then belong to that administrator's " +
  'account, not to the account you are signed in with.';

export const RESTORE_POINT_SWITCH: UnavailableSwitch = {
  label: 'Create Restore Points',
  description: 'Automatically create Windows restore point before applying tweaks',
  reason: 'No restore point is made before a tweak: make one yourself in the Restore Centre.',
};

export const COMPACT_SWITCH: UnavailableSwitch = {
  label: 'Compact Mode',
  description: 'Reduce padding and spacing for denser UI',
  reason: 'The interface has one spacing only.',
};

export const STATISTICS_SWITCH: UnavailableSwitch = {
  label: 'Anonymous Usage Statistics',
  description: 'Help improve Quillbright (completely optional, no personal data)',
  reason: 'Nothing is collected or sent, so there is nothing to switch on.',
};

export const LANGUAGE_REASON = 'The interface is in English only.';

export const THEME_CHOICES: readonly { value: Theme; label: string }[] = [
  { value: 'dark', label: 'Dark' },
  { value: 'light', label: 'Light' },
  { value: 'system', label: 'System' },
];
export const THEME_NOTE =
  'Dark is the charcoal theme with red accents, Light the same accents on white. System follows the light or dark preference of the system, also while Quillbright is open.';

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
  { key: 'success', label: 'Success Notifications', description: 'Notify when tweaks apply successfully' },
  { key: 'error', label: 'Error Notifications', description: 'Notify when operations fail' },
  { key: 'info', label: 'Info Notifications', description: 'Notify for informational events' },
] as const;

// What the switches above decide, said on the tab itself.
export const NOTICE_NOTE =
  'These switches decide which notices also pop up as a toast; warnings follow "Error Notifications". The bell keeps every notice either way.';

export const PRIVACY_FIRST_TEXT =
  'Quillbright does not collect any usage data, crash reports, or analytics. All operations run locally on your machine. The AI assistant runs entirely offline. No model ships with Quillbright: without one the assistant answers from its built-in knowledge. To use a model, place a GGUF model file in the "models" folder beside the Quillbright program, then start Quillbright again.';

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

export const LANGUAGES: readonly { value: string; label: string }[] = [{ value: 'en', label: 'English' }];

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
