import type { PagePrefs } from '../SettingsPage.data';

// The page-only values and their setter, handed to each tab.
export interface PrefsProps {
  prefs: PagePrefs;
  setPref: <K extends keyof PagePrefs>(key: K, value: PagePrefs[K]) => void;
}
