export type AdvancedRisk = 'low' | 'medium' | 'high' | 'extreme';

// Display texts only: what a tweak changes is decided by the native catalogue.
// An entry the catalogue holds carries only what the catalogue does not:
// its name, description, risk, rights, restart and registry change are the
// catalogue's. The others, which nothing here can change, carry their own.
export interface AdvancedTweak {
  id: string;
  name?: string;
  description?: string;
  category: string;
  risk?: AdvancedRisk;
  requiresAdmin?: boolean;
  requiresRestart?: boolean;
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

export const ADVANCED_TWEAKS: readonly AdvancedTweak[] = [
  {
    id: 'win32-priority-separation',
    category: 'cpu',
    reversible: true,
    impact: 'Smoother foreground performance, shorter scheduling quantum',
    recommended: true,
    details: 'A short, variable quantum with a high foreground boost — ideal for gaming and interactive use.',
  },
  {
    id: 'system-responsive',
    category: 'cpu',
    reversible: true,
    impact: 'Frees ~10% more CPU for foreground applications',
    recommended: true,
  },
  {
    id: 'network-throttling-index',
    category: 'network',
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
    category: 'memory',
    reversible: true,
    impact: 'Faster file operations; not recommended for gaming machines',
    recommended: false,
  },
  {
    id: 'ntfs-memory-usage',
    category: 'storage',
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
    category: 'input',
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
