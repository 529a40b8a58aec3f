import { Gauge, Target, Zap, type LucideIcon } from 'lucide-react';
import type { TweakEntry as ToggleRow } from '../features/tweaks/TweakRow';

export type MetricStatus = 'good' | 'warning' | 'critical';

export interface PerformanceMetric {
  name: string;
  value: number;
  unit: string;
  target: number;
  status: MetricStatus;
  description: string;
}

// Illustrative figures: nothing on the native side measures these, and the
// page says so where it shows them.
export const PERFORMANCE_METRICS: readonly PerformanceMetric[] = [
  { name: 'CPU Priority Boost', value: 75, unit: '%', target: 85, status: 'warning', description: 'Foreground app CPU priority optimization' },
  { name: 'Memory Management', value: 82, unit: '%', target: 90, status: 'good', description: 'Working set trimming and standby list management' },
  { name: 'I/O Prioritization', value: 68, unit: '%', target: 80, status: 'warning', description: 'Disk and network I/O priority for foreground apps' },
  { name: 'Timer Resolution', value: 95, unit: '%', target: 100, status: 'good', description: 'High precision timer (1ms) enabled' },
  { name: 'Power Throttling', value: 60, unit: '%', target: 85, status: 'warning', description: 'Background task power management' },
  { name: 'Scheduler Efficiency', value: 78, unit: '%', target: 90, status: 'good', description: 'Core parking and load balancing' },
];

export interface OptimizationProfile {
  id: string;
  name: string;
  description: string;
  // null: the page's own battery outline.
  icon: LucideIcon | null;
  tweakIds: readonly string[];
  recommended: boolean;
}

export const OPTIMIZATION_PROFILES: readonly OptimizationProfile[] = [
  {
    id: 'maximum',
    name: 'Maximum Performance',
    description: 'All performance tweaks enabled. Best for gaming, rendering, heavy workloads.',
    icon: Zap,
    tweakIds: ['cpu-priority', 'timer-resolution', 'memory-management', 'io-priority', 'power-throttling', 'scheduler', 'core-parking'],
    recommended: false,
  },
  {
    id: 'balanced',
    name: 'Balanced',
    description: 'Recommended for daily use. Good performance with reasonable power consumption.',
    icon: Gauge,
    tweakIds: ['cpu-priority', 'timer-resolution', 'memory-management', 'io-priority'],
    recommended: true,
  },
  {
    id: 'power-saver',
    name: 'Power Saver',
    description: 'Optimized for battery life on laptops. Reduces background activity.',
    icon: null,
    tweakIds: ['power-throttling', 'scheduler'],
    recommended: false,
  },
  {
    id: 'competitive',
    name: 'Competitive Gaming',
    description: 'Ultra-low latency focus. Disables all non-essential background services.',
    icon: Target,
    tweakIds: ['cpu-priority', 'timer-resolution', 'io-priority', 'core-parking', 'interrupt-steering', 'network-throttling'],
    recommended: false,
  },
];

export const PERFORMANCE_TWEAKS: readonly ToggleRow[] = [
  { id: 'cpu-priority', name: 'CPU Priority Boost', category: 'CPU', description: 'Increase foreground application CPU priority', risk: 'low', requiresAdmin: true },
  { id: 'timer-resolution', name: 'High Precision Timer', category: 'System', description: 'Set system timer resolution to 1ms', risk: 'low', requiresAdmin: true },
  {
    id: 'memory-management',
    name: 'Memory Optimization',
    category: 'Memory',
    description: 'Aggressive working set trimming and standby management',
    risk: 'low',
    requiresAdmin: true,
  },
  {
    id: 'io-priority',
    name: 'I/O Prioritization',
    category: 'Storage',
    description: 'Prioritize foreground application disk and network I/O',
    risk: 'low',
    requiresAdmin: true,
  },
  {
    id: 'power-throttling',
    name: 'Power Throttling Control',
    category: 'Power',
    description: 'Disable power throttling for foreground apps',
    risk: 'medium',
    requiresAdmin: true,
    requiresRestart: true,
  },
  {
    id: 'scheduler',
    name: 'Scheduler Optimization',
    category: 'CPU',
    description: 'Optimize thread scheduling quantum and affinity',
    risk: 'medium',
    requiresAdmin: true,
    requiresRestart: true,
  },
  {
    id: 'core-parking',
    name: 'Core Parking Control',
    category: 'CPU',
    description: 'Disable CPU core parking for consistent performance',
    risk: 'medium',
    requiresAdmin: true,
    requiresRestart: true,
  },
  {
    id: 'interrupt-steering',
    name: 'Interrupt Steering',
    category: 'System',
    description: 'Optimize interrupt distribution across CPU cores',
    risk: 'high',
    requiresAdmin: true,
    requiresRestart: true,
  },
  // The catalogue's own: its name, texts, risk, rights and restart are read from it.
  { id: 'network-throttling', category: 'Network' },
];

export interface BenchmarkHistoryRow {
  date: string;
  score: number;
  profile: string;
}

// Newest first; sample rows, not runs on this PC.
export const BENCHMARK_HISTORY: readonly BenchmarkHistoryRow[] = [
  { date: '2026-01-15', score: 9847, profile: 'Balanced' },
  { date: '2026-01-10', score: 8923, profile: 'Default' },
  { date: '2026-01-05', score: 9156, profile: 'Maximum Performance' },
];

export const BENCHMARK_DELAY_MS = 3000;
// Said under the start button: the simulated run takes the delay above.
export const BENCHMARK_DURATION_TEXT = 'Takes about 3 seconds';

export const SAMPLE_NOTES = {
  metrics: 'Sample figures: these values are illustrative and are not measured on this PC.',
  benchmark: 'Simulated benchmark: nothing is measured; the scores are random numbers.',
  history: 'Sample history: these rows are examples, not runs on this PC.',
  quickActions: 'Not available yet: use a profile or the individual tweaks.',
} as const;
