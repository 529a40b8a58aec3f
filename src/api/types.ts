// Argument and reply records exactly as the native commands take and send
// them: nothing on the way converts keys or units.

export interface CpuInfo {
  name: string;
  cores: number;
  threads: number;
  usage: number;
  temperature: number | null;
  clockSpeed: number | null;
}

export interface GpuInfo {
  name: string;
  vendor: string;
  memoryTotal: number;
  memoryUsed: number;
  usage: number;
  temperature: number | null;
  clockSpeed: number | null;
  driverVersion: string | null;
}

export interface MemoryInfo {
  total: number;
  used: number;
  available: number;
}

export interface StorageInfo {
  name: string;
  type: string;
  total: number;
  used: number;
  available: number;
}

export interface OsInfo {
  name: string;
  version: string;
  build: string;
  architecture: string;
}

export interface MotherboardInfo {
  manufacturer: string;
  model: string;
  biosVersion: string;
}

export interface NetworkInfo {
  adapter: string;
  ip: string;
  gateway: string;
  dns: string[];
  status: string;
}

export interface SystemInfo {
  cpu: CpuInfo;
  gpu: GpuInfo[];
  memory: MemoryInfo;
  storage: StorageInfo[];
  os: OsInfo;
  motherboard: MotherboardInfo;
  network: NetworkInfo;
}

// What apply_tweak and restore_tweak answer.
export interface TweakReply {
  success: boolean;
  message: string;
  previousValue: string;
  newValue: string;
}

// A tweak call's outcome: the command's reply, or a refusal that carries the
// command's text and no values.
export interface TweakOutcome {
  success: boolean;
  message: string;
  previousValue?: string;
  newValue?: string;
}

export interface TweakStatus {
  current: string;
  original: string;
  recommended: string;
  isApplied: boolean;
}

export interface ScanIssue {
  id: string;
  category: string;
  severity: string;
  title: string;
  description: string;
  recommendation: string;
  auto_fixable: boolean;
  tweak_ids: string[] | null;
}

export interface ScanResult {
  issues: ScanIssue[];
  score: number;
  summary: string;
}

export interface CleanedItem {
  category: string;
  count: number;
  size: number;
}

// What a cleanup could not remove from one folder, for one reason.
export interface NotRemoved {
  category: string;
  folder: string;
  count: number;
  size: number;
  reason: string;
}

export interface CleanupResult {
  freedSpace: number;
  cleanedItems: CleanedItem[];
  errors: string[];
  notRemoved: NotRemoved[];
}

export interface OptimisationRecord {
  id: string;
  tweak_id: string;
  name: string;
  category: string;
  previous_value: string;
  new_value: string;
  timestamp: number;
  success: number;
  error_message: string | null;
  rolled_back: number;
  rolled_back_at: number | null;
  // A rollback: the id of the row it undid (null for other rows, and for
  // rollbacks stored before the link was kept).
  undoes_id: string | null;
}

// Counters over the whole history (get_optimisation_history with counts):
// the four kinds are disjoint and add up to the total.
export interface HistoryCounts {
  total: number;
  successful: number;
  failed: number;
  rolledBack: number;
  restored: number;
}

export interface RestorePointReply {
  success: boolean;
  id: string;
  message: string;
}

// The native runs of several tweaks count by the same rules as the pages'
// own runs (features/tweaks/runPlan.ts): every entry in one of the counts.
export interface RestoreFromPointReply {
  failed: number;
  inPlace: number;
  leftOut: number;
  message: string;
  needsAdmin: number;
  notTried: number;
  restored: number;
  success: boolean;
  unknown: number;
}

export interface AIRecommendation {
  id: string;
  type: string;
  title: string;
  description: string;
  priority: string;
  tweakId?: string;
}

export type RiskRating = 'low' | 'medium' | 'high';

export interface TweakRecord {
  id: string;
  category_id: string;
  name: string;
  description: string;
  explanation: string;
  expected_benefit: string;
  risk_rating: RiskRating;
  compatibility_requirements: string;
  registry_path: string;
  registry_value_name: string;
  registry_type: string;
  original_value: string;
  current_value: string;
  recommended_value: string;
  requires_restart: boolean;
  requires_admin: boolean;
  verification_command: string;
  rollback_command: string;
  is_applied: boolean;
}

export interface CategoryRecord {
  id: string;
  name: string;
  description: string;
  icon: string;
  sort_order: number;
}

// The assistant's analysis reply exactly as analyze_ai_intent sends it.
export interface AIActionProposal {
  id: string;
  actionType: string;
  title: string;
  description: string;
  riskLevel: string;
  requiresAdmin: boolean;
  tweakId: string | null;
  cleanupCategory: string | null;
  settingsPage: string | null;
  estimatedImpact: string;
  // What is lost when Quillbright cannot undo the action, said before its
  // Confirm; null when the history records it, or nothing changes.
  cannotUndo: string | null;
}

export interface AIAnalysisResponse {
  summary: string;
  proposals: AIActionProposal[];
  confidence: number;
}


// Replies of the system maintenance commands.

export interface PowerPlanInfo {
  guid: string;
  isActive: boolean;
  name: string;
}

// The battery saver's threshold of the active plan, as Windows reads it
// back after set_battery_saver: the battery charge, in per cent, at which
// it turns on (100: always, 0: never).
export interface BatterySaverState {
  onBatteryThreshold: number;
  pluggedInThreshold: number;
}

export interface NetworkCheck {
  name: string;
  passed: boolean;
  details: string;
}

export interface NetworkDiagnostics {
  passed: boolean;
  checks: NetworkCheck[];
}

// A folder a category leaves alone, and why (a variable names a folder that
// is not a temporary or cache folder).
export interface NotMeasured {
  category: string;
  folder: string;
  reason: string;
}

// Cleanup category id to the bytes cleaning it would free, and beside them
// the folders left alone.
export type CleanupEstimates = { [categoryId: string]: number | NotMeasured[] | undefined } & {
  notMeasured?: NotMeasured[];
};

export interface StartupApp {
  name: string;
  command: string;
  location: string;
  enabled: boolean;
}

// As PowerShell writes a Win32_Service row: any member may be missing or of
// another type on a real machine.
export interface ServiceRecord {
  Name?: unknown;
  DisplayName?: unknown;
  StartMode?: unknown;
  State?: unknown;
}

export interface ScheduledTaskRecord {
  TaskName?: unknown;
  TaskPath?: unknown;
  State?: unknown;
  Author?: unknown;
  // The company named in the file the task's first action runs.
  Publisher?: unknown;
}

// Rows of the database export (export_database): table name to a list of
// rows keyed by column name, exactly as stored.

export type DatabaseExport = Record<string, Record<string, unknown>[]>;

// One stored restore point: a snapshot of every tweak's value when it was
// made. is_system_restore_point is always 0 here: whether Windows made its
// own checkpoint is told only in the creation reply.
export interface RestorePointRow {
  id: string;
  name: string;
  description: string | null;
  created_at: number;
  tweak_snapshot: string | null;
  is_system_restore_point: number;
}


// One row of get_optimisation_profiles, as the database holds it.
export interface StoredProfileRow {
  id: string;
  name: string;
  description: string;
  is_default: number;
  is_custom: number;
  tweak_ids: string;
  created_at: number;
  updated_at: number;
  created_by: string;
}

export interface ProfileRunReply {
  applied: number;
  failed: number;
  inPlace: number;
  leftOut: number;
  message: string;
  needsAdmin: number;
  notTried: number;
  success: boolean;
  unknown: number;
}
