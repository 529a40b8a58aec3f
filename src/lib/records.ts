// Reply records exactly as the native commands send them: the bridge
// converts no keys and no units.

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

export interface CleanupResult {
  freedSpace: number;
  cleanedItems: CleanedItem[];
  errors: string[];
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
}

export interface RestorePointReply {
  success: boolean;
  id: string;
  message: string;
}

export interface RestoreFromPointReply {
  success: boolean;
  restored: number;
  failed: number;
  message: string;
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
