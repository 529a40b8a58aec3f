export type AdvancedRisk = 'low' | 'medium' | 'high' | 'extreme';

// Display texts only: what a tweak changes is decided by the native catalogue.
export interface AdvancedTweak {
  id: string;
  name: string;
  description: string;
  category: string;
  risk: AdvancedRisk;
  requiresAdmin: boolean;
  requiresRestart: boolean;
  registry?: { path: string; value: string; type: string; data: string };
  command?: string;
  reversible: boolean;
  impact: string;
  recommended: boolean;
  details?: string;
}

export const TWEAK_CATEGORIES: readonly { id: string; name: string }[] = [
  { id: 'system', name: 'System' },
  { id: 'cpu', name: 'CPU / Scheduler' },
  { id: 'memory', name: 'Memory' },
  { id: 'storage', name: 'Storage' },
  { id: 'network', name: 'Network' },
  { id: 'graphics', name: 'Graphics' },
  { id: 'input', name: 'Input / Latency' },
  { id: 'services', name: 'Services' },
];

// Risks that are hidden until asked for and applied only after the warning.
export const RISKY: readonly AdvancedRisk[] = ['high', 'extreme'];

export const ADVANCED_TWEAKS: readonly AdvancedTweak[] = [
  {
    id: 'win32-priority-separation',
    name: 'Win32 Priority Separation',
    description: 'Optimizes how Windows allocates CPU time between foreground and background processes.',
    category: 'cpu',
    risk: 'medium',
    requiresAdmin: true,
    requiresRestart: true,
    registry: {
      path: 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl',
      value: 'Win32PrioritySeparation',
      type: 'DWORD',
      data: '38 (0x26)',
    },
    reversible: true,
    impact: 'Smoother foreground performance, shorter scheduling quantum',
    recommended: true,
    details: 'Value 38 (26 hex) gives short, variable, high foreground boost — ideal for gaming and interactive use.',
  },
  {
    id: 'system-responsive',
    name: 'System Responsiveness',
    description: 'Sets the percentage of CPU allocated to background tasks (MSCONFIG-style tweak).',
    category: 'cpu',
    risk: 'medium',
    requiresAdmin: true,
    requiresRestart: false,
    registry: {
      path: 'HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile',
      value: 'SystemResponsiveness',
      type: 'DWORD',
      data: '10 (default 20)',
    },
    reversible: true,
    impact: 'Frees ~10% more CPU for foreground applications',
    recommended: true,
  },
  {
    id: 'network-throttling-index',
    name: 'Network Throttling Index',
    description: 'Removes the 10-packet-per-millisecond multimedia throttling limit.',
    category: 'network',
    risk: 'low',
    requiresAdmin: true,
    requiresRestart: true,
    registry: {
      path: 'HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile',
      value: 'NetworkThrottlingIndex',
      type: 'DWORD',
      data: '4294967295 (0xFFFFFFFF)',
    },
    reversible: true,
    impact: 'Lower network latency while playing media or games',
    recommended: true,
  },
  {
    id: 'gpu-priority',
    name: 'GPU Priority & Gaming Tasks',
    description: 'Raises GPU and game task scheduling priority in the multimedia system profile.',
    category: 'graphics',
    risk: 'low',
    requiresAdmin: true,
    requiresRestart: true,
    registry: {
      path: 'HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games',
      value: 'GPU Priority / Priority',
      type: 'DWORD',
      data: '8 / 6',
    },
    reversible: true,
    impact: 'Better GPU scheduling for fullscreen games',
    recommended: true,
  },
  {
    id: 'large-system-cache',
    name: 'Large System Cache',
    description: 'Improves file caching behavior for systems with 16GB+ RAM.',
    category: 'memory',
    risk: 'medium',
    requiresAdmin: true,
    requiresRestart: true,
    registry: {
      path: 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management',
      value: 'LargeSystemCache',
      type: 'DWORD',
      data: '1',
    },
    reversible: true,
    impact: 'Faster file operations; not recommended for gaming machines',
    recommended: false,
  },
  {
    id: 'ntfs-memory-usage',
    name: 'NTFS Memory Usage',
    description: 'Increases NTFS paged-pool memory usage for faster file system operations.',
    category: 'storage',
    risk: 'low',
    requiresAdmin: true,
    requiresRestart: true,
    registry: { path: 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem', value: 'NtfsMemoryUsage', type: 'DWORD', data: '2' },
    reversible: true,
    impact: 'Faster NTFS metadata operations',
    recommended: true,
  },
  {
    id: 'ntfs-disable-8dot3',
    name: 'Disable 8.3 Name Creation',
    description: 'Disables legacy short filename generation on NTFS volumes.',
    category: 'storage',
    risk: 'low',
    requiresAdmin: true,
    requiresRestart: true,
    command: 'fsutil behavior set disable8dot3 1',
    reversible: true,
    impact: 'Faster file enumeration in large directories',
    recommended: true,
  },
  {
    id: 'timer-resolution',
    name: 'Global Timer Resolution',
    description: 'Forces 0.5ms timer resolution system-wide for lower latency.',
    category: 'input',
    risk: 'medium',
    requiresAdmin: true,
    requiresRestart: false,
    command: 'platform commands via service (ISceneSwitchService method)',
    reversible: true,
    impact: 'Lower input latency, smoother animations (slightly higher idle power draw)',
    recommended: true,
  },
  {
    id: 'mouse-fix',
    name: 'Mouse Acceleration Fix',
    description: 'Disables mouse acceleration and sets 1:1 pointer movement.',
    category: 'input',
    risk: 'low',
    requiresAdmin: false,
    requiresRestart: false,
    reversible: true,
    impact: 'Consistent aim for FPS games',
    recommended: true,
  },
  {
    id: 'interrupt-affinity',
    name: 'Interrupt Affinity Optimization',
    description: 'Routes device interrupts away from core 0 for smoother frame times.',
    category: 'cpu',
    risk: 'high',
    requiresAdmin: true,
    requiresRestart: true,
    reversible: true,
    impact: 'Potentially lower frame time variance on 6+ core CPUs',
    recommended: false,
    details: 'Uses Interrupt Affinity Policy Tool registry entries per device. Test with monitoring.',
  },
  {
    id: 'mmcss',
    name: 'Multimedia Class Scheduler Service Tweaks',
    description: 'Tunes MMCSS thread priorities for pro-audio/low-latency workloads.',
    category: 'system',
    risk: 'medium',
    requiresAdmin: true,
    requiresRestart: true,
    reversible: true,
    impact: 'Lower audio latency and fewer underruns',
    recommended: false,
  },
  {
    id: 'svc-host-split',
    name: 'Split Service Host Processes',
    description: 'Runs each Windows service in its own svchost process (default on 4GB+ RAM).',
    category: 'services',
    risk: 'low',
    requiresAdmin: true,
    requiresRestart: true,
    registry: { path: 'HKLM\\SYSTEM\\CurrentControlSet\\Control', value: 'SvcHostSplitThresholdInKB', type: 'DWORD', data: '3670016' },
    reversible: true,
    impact: 'Better service isolation; slightly more RAM used',
    recommended: false,
  },
  {
    id: 'spectre-mitigations',
    name: 'Spectre/Meltdown Mitigations',
    description: 'Disables CPU vulnerability mitigations for performance. SECURITY RISK.',
    category: 'cpu',
    risk: 'extreme',
    requiresAdmin: true,
    requiresRestart: true,
    registry: {
      path: 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management',
      value: 'FeatureSettingsOverride',
      type: 'DWORD',
      data: '3',
    },
    reversible: true,
    impact: '5-15% CPU performance gain on older CPUs, but system becomes vulnerable to known exploits',
    recommended: false,
    details: 'NOT RECOMMENDED. Only for isolated benchmarking machines. Quillbright will warn before applying.',
  },
];

export const WARNING_CARD = {
  title: 'Advanced Section — Proceed with Care',
  text: 'These tweaks modify registry values and system configuration directly. Every change is logged in the Restore Centre and can be rolled back. High/extreme risk tweaks require explicit confirmation.',
} as const;

export const CONFIRM_BACKUP_LINE =
  'A backup of the current state will be recorded in the Restore Centre. You can roll this back at any time.';
