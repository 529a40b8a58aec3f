import { Clock, Database, Download, FolderOpen, Gamepad2, Settings, Trash2, Zap, type LucideIcon } from 'lucide-react';

export interface CleanupCategoryInfo {
  id: string;
  name: string;
  description: string;
  icon: LucideIcon;
  selectedAtStart: boolean;
}

export const RECYCLE_BIN = 'recycle_bin';

export const cleanupCategories: CleanupCategoryInfo[] = [
  { id: 'temp_files', name: 'Temporary Files', description: 'Windows and application temporary files', icon: FolderOpen, selectedAtStart: true },
  { id: RECYCLE_BIN, name: 'Recycle Bin', description: 'Permanently deleted files', icon: Trash2, selectedAtStart: true },
  { id: 'prefetch', name: 'Prefetch Files', description: 'Application launch optimization files', icon: Zap, selectedAtStart: true },
  { id: 'thumbnails', name: 'Thumbnail Cache', description: 'Image and video preview cache', icon: Database, selectedAtStart: true },
  { id: 'windows_update', name: 'Windows Update Cleanup', description: 'Old update files and installation files', icon: Settings, selectedAtStart: false },
  { id: 'logs', name: 'System Logs', description: 'Old event logs and diagnostic files', icon: Clock, selectedAtStart: false },
  { id: 'delivery_optimization', name: 'Delivery Optimization', description: 'Files used for Windows Update peer sharing', icon: Download, selectedAtStart: false },
  { id: 'directx_shader', name: 'DirectX Shader Cache', description: 'Compiled shader cache files', icon: Gamepad2, selectedAtStart: false },
];

export const safetyLines = [
  'Only safe, well-known locations are cleaned',
  'Personal files (Documents, Downloads, Pictures) are never touched',
  'Game saves and configurations are preserved',
  'You are asked before anything is deleted, with the size it frees',
  'Cleaned files are deleted for good: they cannot be restored afterwards',
];

// The scheduled-task states as ConvertTo-Json writes the enumeration.
export const taskStateNames: Record<number, string> = {
  0: 'Unknown',
  1: 'Disabled',
  2: 'Queued',
  3: 'Ready',
  4: 'Running',
};

export const serviceActions = ['start', 'stop', 'manual', 'auto'] as const;
export type ServiceAction = (typeof serviceActions)[number];

// Services Windows itself cannot run without: stopping one, or leaving it
// to start by hand, can hang or restart the PC.
export const systemServices: ReadonlySet<string> = new Set(
  [
    'BFE',
    'BrokerInfrastructure',
    'CoreMessagingRegistrar',
    'CryptSvc',
    'DcomLaunch',
    'Dhcp',
    'Dnscache',
    'EventLog',
    'gpsvc',
    'LSM',
    'mpssvc',
    'nsi',
    'PlugPlay',
    'Power',
    'ProfSvc',
    'RpcEptMapper',
    'RpcSs',
    'SamSs',
    'Schedule',
    'SystemEventsBroker',
    'Winmgmt',
  ].map((name) => name.toLowerCase()),
);
