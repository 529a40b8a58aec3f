import { Activity, Gamepad2, Monitor, Zap, type LucideIcon } from 'lucide-react';
import type { TweakEntry as ToggleRow } from '../features/tweaks/TweakRow';

// The catalogue tweak behind the Game Mode switch.
export const GAME_MODE_TWEAK = 'game-mode';

// One-click gaming mode applies these, in this order.
export const ONE_CLICK_IDS = [
  'game-mode',
  'hag',
  'gpu-scheduling',
  'timer-resolution',
  'cpu-priority',
  'network-throttling',
  'interrupt-steering',
  'fullscreen-optimizations',
  'game-bar',
  'game-dvr',
] as const;

// A feature the catalogue holds takes its name, description and rights
// from it; the others carry their own.
export interface OverviewFeature {
  id: string;
  title?: string;
  description?: string;
  icon: LucideIcon;
  requiresAdmin?: boolean;
  recommended: boolean;
  // Why the switch cannot be used, for features nothing here can read or change.
  unavailable?: string;
}

export const OVERVIEW_FEATURES: readonly OverviewFeature[] = [
  { id: 'game-mode', icon: Gamepad2, recommended: true },
  {
    id: 'hag',
    title: 'Hardware-Accelerated GPU Scheduling',
    description: 'Reduces latency and improves GPU scheduling (Windows 10 2004+, requires supported GPU)',
    icon: Activity,
    requiresAdmin: true,
    recommended: true,
    unavailable: 'Quillbright cannot read or change this setting; use Windows graphics settings.',
  },
  {
    id: 'gpu-scheduling',
    title: 'GPU Scheduling Optimization',
    description: 'Optimizes GPU priority for foreground applications',
    icon: Monitor,
    requiresAdmin: true,
    recommended: false,
    unavailable: 'Quillbright cannot read or change this setting yet.',
  },
];

export interface ImpactTile {
  metric: string;
  improvement: string;
  confidence: string;
}

export const EXPECTED_IMPACT: readonly ImpactTile[] = [
  { metric: 'Input Latency', improvement: '5-15%', confidence: 'High' },
  { metric: 'Frame Consistency', improvement: '10-20%', confidence: 'Medium' },
  { metric: 'Background CPU', improvement: '20-40%', confidence: 'High' },
  { metric: 'RAM Availability', improvement: '5-10%', confidence: 'Medium' },
];

// Nothing here turns fullscreen optimizations on or reads their state, but
// the assistant turns them off as a recorded change: the row says both.
export const FULLSCREEN_ONE_WAY =
  'Quillbright cannot turn fullscreen optimizations on or read their state. Kesta AI can turn them off ("Turn Off Fullscreen Optimizations"); that change is recorded in the History and can be rolled back from the Restore Centre.';

// The catalogue's entries carry only the page's grouping: their names,
// texts, rights and restarts are read from the catalogue.
export const GAMING_TWEAKS: readonly ToggleRow[] = [
  { id: 'game-mode', category: 'system' },
  {
    id: 'hag',
    name: 'Hardware-Accelerated GPU Scheduling',
    description: 'Reduce GPU latency via hardware scheduling',
    category: 'graphics',
    requiresAdmin: true,
    requiresRestart: true,
  },
  {
    id: 'gpu-scheduling',
    name: 'GPU Scheduling',
    description: 'Enable hardware GPU scheduling (Win10 2004+)',
    category: 'graphics',
    requiresAdmin: true,
    requiresRestart: true,
  },
  { id: 'timer-resolution', name: 'High Timer Resolution', description: 'Set 1ms timer resolution for lower latency', category: 'system', requiresAdmin: true },
  { id: 'cpu-priority', name: 'CPU Priority for Games', description: 'Boost game process priority to High', category: 'system' },
  { id: 'network-throttling', category: 'network' },
  {
    id: 'interrupt-steering',
    name: 'Interrupt Steering',
    description: 'Distribute interrupts across CPU cores',
    category: 'system',
    requiresAdmin: true,
    requiresRestart: true,
  },
  {
    id: 'fullscreen-optimizations',
    name: 'Fullscreen Optimizations',
    description: 'Enable Windows fullscreen optimizations',
    category: 'graphics',
    unavailable: FULLSCREEN_ONE_WAY,
  },
  { id: 'game-bar', name: 'Game Bar', description: 'Enable Xbox Game Bar overlay', category: 'system' },
  { id: 'game-dvr', category: 'system' },
];

export interface GamingProfile {
  name: string;
  description: string;
  icon: LucideIcon;
  tweakIds: readonly string[];
}

export const GAMING_PROFILES: readonly GamingProfile[] = [
  {
    name: 'Competitive',
    description: 'Maximum FPS, minimum latency',
    icon: Zap,
    tweakIds: [
      'game-mode',
      'hag',
      'gpu-scheduling',
      'timer-resolution',
      'cpu-priority',
      'network-throttling',
      'interrupt-steering',
      'fullscreen-optimizations',
    ],
  },
  {
    name: 'Balanced Gaming',
    description: 'Good performance, stable experience',
    icon: Gamepad2,
    tweakIds: ['game-mode', 'hag', 'gpu-scheduling', 'timer-resolution', 'cpu-priority', 'fullscreen-optimizations'],
  },
  {
    name: 'Quality',
    description: 'Best visuals, higher settings',
    icon: Monitor,
    tweakIds: ['game-mode', 'gpu-scheduling', 'fullscreen-optimizations', 'game-bar', 'game-dvr'],
  },
];

export const NO_GAMES_TEXT =
  'Quillbright can automatically detect games from Steam, Epic Games, and other launchers. Make sure your game launchers are installed and you have games in your library.';
// Said beside the empty list, since no launcher library is read yet.
export const NO_GAMES_LIMIT = 'Launcher libraries are not read in this version, so no game is listed yet.';
export const QUICK_ACTIONS_UNAVAILABLE = 'Not available yet: use One-Click Gaming Mode or a profile.';
