// The Windows apps the debloat page offers, and its removal presets. The
// list is fixed: no command reads which app packages a PC has installed.

export type AppCategory = 'preinstalled' | 'store' | 'system' | 'xbox' | 'office' | 'edge';
export type AppRisk = 'low' | 'medium' | 'high';

export interface BloatwareItem {
  id: string;
  name: string;
  packageName: string;
  category: AppCategory;
  description: string;
  size: string;
  safeToRemove: boolean;
  installed: boolean;
  selected: boolean;
  risk: AppRisk;
}

type AppRow = [id: string, name: string, packageName: string, category: AppCategory, description: string, size: string, safe: boolean, risk: AppRisk];

const rows: AppRow[] = [
  ['3dbuilder', '3D Builder', 'Microsoft.3DBuilder', 'preinstalled', '3D model viewer and editor', '15 MB', true, 'low'],
  ['alarms', 'Alarms & Clock', 'Microsoft.WindowsAlarms', 'preinstalled', 'Alarm, timer, and stopwatch app', '12 MB', true, 'low'],
  ['calculator', 'Calculator', 'Microsoft.WindowsCalculator', 'preinstalled', 'Standard calculator app', '18 MB', false, 'medium'],
  ['camera', 'Camera', 'Microsoft.WindowsCamera', 'preinstalled', 'Camera and webcam app', '25 MB', true, 'low'],
  ['cortana', 'Cortana', 'Microsoft.549981C3F5F10', 'preinstalled', 'Digital assistant', '45 MB', true, 'low'],
  ['edge', 'Microsoft Edge', 'Microsoft.MicrosoftEdge.Stable', 'edge', 'Default web browser', '150 MB', false, 'high'],
  ['feedback', 'Feedback Hub', 'Microsoft.WindowsFeedbackHub', 'preinstalled', 'Send feedback to Microsoft', '28 MB', true, 'low'],
  ['gethelp', 'Get Help', 'Microsoft.GetHelp', 'preinstalled', 'Support and help app', '15 MB', true, 'low'],
  ['maps', 'Maps', 'Microsoft.WindowsMaps', 'preinstalled', 'Offline maps and navigation', '120 MB', true, 'low'],
  ['mixedreality', 'Mixed Reality Portal', 'Microsoft.MixedReality.Portal', 'preinstalled', 'Windows Mixed Reality setup', '85 MB', true, 'low'],
  ['movies', 'Movies & TV', 'Microsoft.ZuneVideo', 'preinstalled', 'Video player', '35 MB', true, 'low'],
  ['music', 'Groove Music', 'Microsoft.ZuneMusic', 'preinstalled', 'Music player', '32 MB', true, 'low'],
  ['news', 'News', 'Microsoft.BingNews', 'preinstalled', 'News aggregator', '22 MB', true, 'low'],
  ['office', 'Office (Web)', 'Microsoft.MicrosoftOfficeHub', 'office', 'Office web apps launcher', '18 MB', true, 'low'],
  ['onenote', 'OneNote', 'Microsoft.Office.OneNote', 'office', 'Note-taking app', '55 MB', true, 'low'],
  ['people', 'People', 'Microsoft.People', 'preinstalled', 'Contacts management', '20 MB', true, 'low'],
  ['photos', 'Photos', 'Microsoft.Windows.Photos', 'preinstalled', 'Photo viewer and editor', '65 MB', false, 'medium'],
  ['screenrecorder', 'Screen Recorder', 'Microsoft.ScreenRecorder', 'preinstalled', 'Game bar screen recording', '15 MB', true, 'low'],
  ['skype', 'Skype', 'Microsoft.SkypeApp', 'preinstalled', 'Video calling app', '45 MB', true, 'low'],
  ['solitaire', 'Microsoft Solitaire Collection', 'Microsoft.MicrosoftSolitaireCollection', 'preinstalled', 'Card games collection', '180 MB', true, 'low'],
  ['sticky', 'Sticky Notes', 'Microsoft.MicrosoftStickyNotes', 'preinstalled', 'Desktop sticky notes', '12 MB', true, 'low'],
  ['store', 'Microsoft Store', 'Microsoft.WindowsStore', 'store', 'App store', '85 MB', false, 'high'],
  ['tips', 'Tips', 'Microsoft.Getstarted', 'preinstalled', 'Windows tips and tricks', '18 MB', true, 'low'],
  ['voice', 'Voice Recorder', 'Microsoft.WindowsSoundRecorder', 'preinstalled', 'Audio recording app', '10 MB', true, 'low'],
  ['weather', 'Weather', 'Microsoft.BingWeather', 'preinstalled', 'Weather forecast', '25 MB', true, 'low'],
  ['xbox', 'Xbox Game Bar', 'Microsoft.XboxGamingOverlay', 'xbox', 'Gaming overlay and capture', '45 MB', true, 'low'],
  ['xboxapp', 'Xbox', 'Microsoft.XboxApp', 'xbox', 'Xbox companion app', '65 MB', true, 'low'],
  ['xboxidentity', 'Xbox Identity Provider', 'Microsoft.XboxIdentityProvider', 'xbox', 'Xbox authentication', '8 MB', true, 'low'],
  ['xboxspeech', 'Xbox Speech to Text', 'Microsoft.XboxSpeechToTextOverlay', 'xbox', 'Speech overlay for gaming', '12 MB', true, 'low'],
  ['yourphone', 'Phone Link', 'Microsoft.YourPhone', 'preinstalled', 'Connect phone to PC', '35 MB', true, 'low'],
];

// A fresh list: every app offered, nothing ticked.
export function bloatwareList(): BloatwareItem[] {
  return rows.map(([id, name, packageName, category, description, size, safeToRemove, risk]) => ({
    id,
    name,
    packageName,
    category,
    description,
    size,
    safeToRemove,
    installed: true,
    selected: false,
    risk,
  }));
}

export type PresetIcon = 'Shield' | 'Gamepad2' | 'Trash2' | 'User';

export interface DebloatPreset {
  id: string;
  name: string;
  description: string;
  icon: PresetIcon;
  items: string[];
  recommended: boolean;
}

const safeIds = rows.filter((r) => r[6]).map((r) => r[0]);
const xboxIds = ['xbox', 'xboxapp', 'xboxidentity', 'xboxspeech'];

export const DEBLOAT_PRESETS: readonly DebloatPreset[] = [
  {
    id: 'minimal',
    name: 'Minimal Debloat',
    description: 'Remove only completely safe, non-essential apps. Keeps Store, Edge, Calculator, Photos.',
    icon: 'Shield',
    items: safeIds,
    recommended: true,
  },
  {
    id: 'gaming',
    name: 'Gaming Optimized',
    description: 'Keep gaming-related apps (Xbox, Game Bar). Remove productivity/bloat apps.',
    icon: 'Gamepad2',
    items: safeIds.filter((id) => !xboxIds.includes(id)),
    recommended: false,
  },
  {
    id: 'maximum',
    name: 'Maximum Debloat',
    description: 'Remove everything possible including Store, Edge, Photos. Advanced users only.',
    icon: 'Trash2',
    // Everything, the apps marked not safe included, as the card says.
    items: rows.map((r) => r[0]),
    recommended: false,
  },
  {
    id: 'privacy',
    name: 'Privacy Focused',
    description: 'Remove telemetry, Cortana, Feedback Hub, Maps, and data-collecting apps.',
    icon: 'User',
    items: ['cortana', 'feedback', 'maps', 'news', 'weather', 'yourphone'],
    recommended: false,
  },
];

export const REMOVAL_TWEAK_PREFIX = 'remove-app-';
// Said wherever a removal would be offered: no command removes an app package.
export const REMOVAL_NOT_AVAILABLE = 'Removal is not available: this version of Quillbright removes no app packages.';
export const SCAN_WAIT_MS = 2000;
