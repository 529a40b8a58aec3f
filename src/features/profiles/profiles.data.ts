// The profiles every user starts with, and the tweaks the creation form
// offers. Built-ins live in the page; the user's own profiles are stored by
// the native side.

export type ProfileIcon = 'Zap' | 'Gamepad2' | 'Monitor' | 'Cpu' | 'Settings' | 'Battery';

export interface Profile {
  id: string;
  name: string;
  description: string;
  icon: ProfileIcon;
  color: string;
  tweaks: string[];
  createdAt: number;
  updatedAt: number;
  isBuiltIn: boolean;
}

const DAY_MS = 86_400_000;
// Built-ins read as updated when the page's code was first loaded.
const LOADED_AT = Date.now();

type BuiltIn = Pick<Profile, 'id' | 'name' | 'description' | 'icon' | 'color' | 'tweaks'>;

const builtIns: BuiltIn[] = [
  {
    id: 'competitive',
    name: 'Competitive Gaming',
    description: 'Maximum FPS, minimum latency for competitive play',
    icon: 'Zap',
    color: 'text-kesta-error',
    tweaks: ['game-mode', 'hag', 'timer-resolution', 'cpu-priority', 'core-parking', 'network-throttling', 'interrupt-steering'],
  },
  {
    id: 'balanced-gaming',
    name: 'Balanced Gaming',
    description: 'Good performance with stable experience',
    icon: 'Gamepad2',
    color: 'text-kesta-success',
    tweaks: ['game-mode', 'hag', 'timer-resolution', 'cpu-priority', 'memory-management'],
  },
  {
    id: 'quality',
    name: 'Quality / Visuals',
    description: 'Best visuals, higher settings, smoother frame pacing',
    icon: 'Monitor',
    color: 'text-kesta-info',
    tweaks: ['game-mode', 'hag', 'gpu-scheduling', 'timer-resolution'],
  },
  {
    id: 'max-performance',
    name: 'Maximum Performance',
    description: 'All performance tweaks for rendering, compilation, heavy workloads',
    icon: 'Cpu',
    color: 'text-kesta-accent',
    tweaks: [
      'cpu-priority',
      'timer-resolution',
      'memory-management',
      'io-priority',
      'power-throttling',
      'scheduler',
      'core-parking',
      'large-system-cache',
    ],
  },
  {
    id: 'balanced',
    name: 'Balanced Daily',
    description: 'Recommended for daily use — good performance, reasonable power',
    icon: 'Settings',
    color: 'text-kesta-success',
    tweaks: ['cpu-priority', 'timer-resolution', 'memory-management', 'io-priority'],
  },
  {
    id: 'power-saver',
    name: 'Battery Saver',
    description: 'Maximum battery life for laptops on the go',
    icon: 'Battery',
    color: 'text-kesta-warning',
    tweaks: ['power-throttling', 'scheduler', 'core-parking', 'dim-display', 'limit-background'],
  },
];

export const BUILTIN_PROFILES: readonly Profile[] = builtIns.map((p) => ({
  id: p.id,
  name: p.name,
  description: p.description,
  icon: p.icon,
  color: p.color,
  tweaks: p.tweaks,
  createdAt: LOADED_AT - 30 * DAY_MS,
  updatedAt: LOADED_AT,
  isBuiltIn: true,
}));

// The names the page shows for its own profiles: a stored profile may not
// take one, or two cards would carry the same name.
export const BUILTIN_NAMES: ReadonlySet<string> = new Set(BUILTIN_PROFILES.map((p) => p.name));

// A tweak the Create tab offers. One the catalogue holds is named by it.
export interface OfferedTweak {
  id: string;
  name?: string;
  category: string;
}

export const OFFERED_TWEAKS: readonly OfferedTweak[] = [
  { id: 'game-mode', category: 'Gaming' },
  { id: 'hag', name: 'Hardware-Accelerated GPU Scheduling', category: 'Gaming' },
  { id: 'timer-resolution', name: 'High Precision Timer', category: 'System' },
  { id: 'cpu-priority', name: 'CPU Priority Boost', category: 'CPU' },
  { id: 'core-parking', name: 'Disable Core Parking', category: 'CPU' },
  { id: 'memory-management', name: 'Memory Optimization', category: 'Memory' },
  { id: 'io-priority', name: 'I/O Prioritization', category: 'Storage' },
  { id: 'network-throttling', category: 'Network' },
  { id: 'interrupt-steering', name: 'Interrupt Steering', category: 'System' },
  { id: 'power-throttling', name: 'Power Throttling Control', category: 'Power' },
  { id: 'scheduler', name: 'Scheduler Optimization', category: 'CPU' },
  { id: 'large-system-cache', category: 'Memory' },
  { id: 'ntfs-memory-usage', category: 'Storage' },
  { id: 'ntfs-8dot3', name: 'Disable 8.3 Names', category: 'Storage' },
];

// Stored profiles carry no colour of their own.
export const CUSTOM_COLOR = 'text-kesta-accent';
