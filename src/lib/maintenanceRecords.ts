// Replies of the system maintenance commands (power plans, network checks,
// cleanup estimates, startup entries, services, scheduled tasks), with the
// keys the commands send.

export interface PowerPlanInfo {
  guid: string;
  isActive: boolean;
  name: string;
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

// Cleanup category id to the bytes cleaning it would free.
export type CleanupEstimates = Record<string, number>;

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
}
