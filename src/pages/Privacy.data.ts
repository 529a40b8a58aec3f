// The privacy settings the page offers, their categories and the fixed
// Group Policy hints. Each setting's id is also its tweak id.

export type PrivacyCategoryId =
  | 'telemetry'
  | 'advertising'
  | 'location'
  | 'camera'
  | 'microphone'
  | 'account'
  | 'diagnostics'
  | 'ink'
  | 'speech'
  | 'activity';

export type PrivacyRisk = 'low' | 'medium' | 'high';

// A setting as the page lists it. One the catalogue holds carries only the
// page's grouping and choice: its name, description, risk, rights and
// registry value are the catalogue's, put in place when the page shows it.
export interface PrivacyEntry {
  id: string;
  name?: string;
  description?: string;
  category: PrivacyCategoryId;
  recommended: boolean;
  risk?: PrivacyRisk;
  requiresAdmin?: boolean;
}

// A setting as the page shows it.
export interface PrivacySetting extends Omit<PrivacyEntry, 'risk'> {
  name: string;
  description: string;
  risk: string;
  requiresAdmin: boolean;
  registryPath?: string;
  registryValue?: string;
}

type Row = [id: string, name: string, description: string, category: PrivacyCategoryId, recommended: boolean, risk: PrivacyRisk, admin: boolean];
// A setting the catalogue holds.
type CatalogueRow = [id: string, category: PrivacyCategoryId, recommended: boolean];

const rows: (Row | CatalogueRow)[] = [
  ['telemetry-level', 'telemetry', true],
  ['telemetry-upload', 'Delete Diagnostic Data', 'Delete previously collected diagnostic data', 'telemetry', true, 'low', true],
  ['telemetry-scheduler', 'Disable Telemetry Tasks', 'Disable scheduled telemetry upload tasks', 'telemetry', true, 'low', true],
  ['connected-user', 'Connected User Experiences', 'Disable Connected User Experiences and Telemetry service', 'telemetry', true, 'medium', true],
  ['advertising-id', 'advertising', true],
  ['tailored-experiences', 'advertising', true],
  ['suggested-content', 'Suggested Content', 'Disable suggested content in Settings and Start', 'advertising', true, 'low', false],
  ['edge-tracking', 'Edge Tracking Prevention', 'Set Edge tracking prevention to Strict', 'advertising', false, 'low', false],
  ['location-service', 'Location Service', 'Turn off location service for this device', 'location', true, 'low', true],
  ['location-history', 'Location History', 'Clear and disable location history', 'location', true, 'low', false],
  ['location-apps', 'App Location Access', 'Control which apps can access location', 'location', false, 'low', false],
  ['camera-access', 'Camera Access', 'Control which apps can access camera', 'camera', false, 'low', false],
  ['camera-desktop', 'Desktop App Camera Access', 'Allow/deny desktop apps camera access', 'camera', false, 'medium', false],
  ['microphone-access', 'Microphone Access', 'Control which apps can access microphone', 'microphone', false, 'low', false],
  ['microphone-desktop', 'Desktop App Microphone Access', 'Allow/deny desktop apps microphone access', 'microphone', false, 'medium', false],
  ['account-info', 'Account Info Access', 'Control app access to account info (name, picture)', 'account', false, 'low', false],
  ['contacts', 'Contacts Access', 'Control app access to contacts', 'account', false, 'low', false],
  ['calendar', 'Calendar Access', 'Control app access to calendar', 'account', false, 'low', false],
  ['sync-settings', 'Sync Settings', 'Disable sync of settings across devices', 'account', true, 'low', false],
  ['error-reporting', 'Error Reporting', 'Disable Windows Error Reporting', 'diagnostics', true, 'low', true],
  ['handwriting', 'Handwriting Data', 'Send inking/typing data to Microsoft', 'ink', true, 'low', false],
  ['speech', 'Speech Recognition', 'Disable online speech recognition', 'speech', true, 'low', false],
  ['ink-typing', 'Inking & Typing Personalization', 'Disable inking and typing personalization', 'ink', true, 'low', false],
  ['activity-history', 'Activity History', 'Disable activity history collection', 'activity', true, 'low', false],
  ['activity-sync', 'Cross-Device Activity Sync', 'Disable sending activity history to cloud', 'activity', true, 'low', false],
  ['timeline', 'Timeline', 'Disable Timeline (Win+Tab) history', 'activity', false, 'low', false],
];

export const PRIVACY_ENTRIES: readonly PrivacyEntry[] = rows.map((row) => {
  if (row.length === 3) {
    const [id, category, recommended] = row;
    return { id, category, recommended };
  }
  const [id, name, description, category, recommended, risk, requiresAdmin] = row;
  return { id, name, description, category, recommended, risk, requiresAdmin };
});

export type CategoryIcon = 'Database' | 'EyeOff' | 'MapPin' | 'Camera' | 'Mic' | 'User' | 'AlertTriangle' | 'Pencil' | 'History';

export interface PrivacyCategory {
  id: PrivacyCategoryId;
  name: string;
  description: string;
  icon: CategoryIcon;
  settings: string[];
}

export const PRIVACY_CATEGORIES: readonly PrivacyCategory[] = [
  { id: 'telemetry', name: 'Telemetry & Diagnostics', description: 'Control diagnostic data sent to Microsoft', icon: 'Database', settings: ['telemetry-level', 'telemetry-upload', 'telemetry-scheduler', 'connected-user'] },
  { id: 'advertising', name: 'Advertising & Personalization', description: 'Disable personalized ads and tracking', icon: 'EyeOff', settings: ['advertising-id', 'tailored-experiences', 'suggested-content', 'edge-tracking'] },
  { id: 'location', name: 'Location Privacy', description: 'Control location access and history', icon: 'MapPin', settings: ['location-service', 'location-history', 'location-apps'] },
  { id: 'camera', name: 'Camera Privacy', description: 'Manage camera access for apps', icon: 'Camera', settings: ['camera-access', 'camera-desktop'] },
  { id: 'microphone', name: 'Microphone Privacy', description: 'Manage microphone access for apps', icon: 'Mic', settings: ['microphone-access', 'microphone-desktop'] },
  { id: 'account', name: 'Account & Sync', description: 'Control account info sharing and sync', icon: 'User', settings: ['account-info', 'contacts', 'calendar', 'sync-settings'] },
  { id: 'diagnostics', name: 'Error Reporting', description: 'Disable error reporting and data collection', icon: 'AlertTriangle', settings: ['error-reporting'] },
  { id: 'ink', name: 'Inking & Typing', description: 'Control handwriting and typing data', icon: 'Pencil', settings: ['handwriting', 'ink-typing'] },
  { id: 'speech', name: 'Speech Recognition', description: 'Manage speech recognition privacy', icon: 'Mic', settings: ['speech'] },
  { id: 'activity', name: 'Activity History', description: 'Control activity tracking and timeline', icon: 'History', settings: ['activity-history', 'activity-sync', 'timeline'] },
];

export const GROUP_POLICY_HINTS: readonly { name: string; line: string }[] = [
  { name: 'Configure Telemetry', line: 'Set via Group Policy: Computer Configuration > Administrative Templates > Windows Components > Data Collection' },
  { name: 'Disable Advertising ID', line: 'Set via Group Policy: User Configuration > Administrative Templates > Windows Components > Advertising' },
  { name: 'Turn off Location', line: 'Set via Group Policy: Computer Configuration > Administrative Templates > Windows Components > Location' },
  {
    name: 'Disable Customer Experience Improvement Program',
    line: 'Set via Group Policy: Computer Configuration > Administrative Templates > Windows Components > Customer Experience Improvement Program',
  },
];

// The Overview's quick actions: which settings each one turns, and to what.
export interface QuickAction {
  label: string;
  turnOn: boolean;
  picks: (s: PrivacySetting) => boolean;
  ghost?: boolean;
}

export const QUICK_ACTIONS: readonly QuickAction[] = [
  { label: 'Apply All Recommended', turnOn: true, picks: (s) => s.recommended },
  { label: 'Disable All Telemetry', turnOn: true, picks: (s) => s.category === 'telemetry' },
  { label: 'Disable Location', turnOn: true, picks: (s) => s.category === 'location' },
  { label: 'Disable Microphone', turnOn: true, picks: (s) => s.category === 'microphone' },
  { label: 'Disable Camera', turnOn: true, picks: (s) => s.category === 'camera' },
  { label: 'Reset to Defaults', turnOn: false, picks: () => true, ghost: true },
];

// What a setting is after a change, for its notice. Most settings are the
// switching off of a Windows feature: applying disables it, restoring
// enables it again.
const STATE_TEXTS: Record<string, { applied: string; restored: string }> = {
  'telemetry-level': { applied: 'Diagnostic data set to the minimum', restored: 'Diagnostic data back to the Windows default' },
  // The catalogue names these by the change ("Disable ..."), so the notice
  // names the feature itself.
  'advertising-id': { applied: 'Advertising ID disabled', restored: 'Advertising ID enabled' },
  'tailored-experiences': { applied: 'Tailored Experiences disabled', restored: 'Tailored Experiences enabled' },
};

export function stateText(s: Pick<PrivacySetting, 'id' | 'name'>, applied: boolean): string {
  const own = STATE_TEXTS[s.id];
  if (own) return applied ? own.applied : own.restored;
  return `${s.name} ${applied ? 'disabled' : 'enabled'}`;
}

export const REPORT_JSON_FILE = 'quillbright-privacy-report.json';
export const REPORT_HTML_FILE = 'quillbright-privacy-report.html';
