import { Bot, Brush, Gamepad2, RotateCcw, Search, Settings, User, type LucideIcon } from 'lucide-react';

// While the dashboard is shown it asks for a new snapshot this often.
export const REFRESH_MS = 5000;
// How far back the usage history reaches (one point per second).
export const HISTORY_SPAN_MS = 150_000;
// The chart draws one point per snapshot period (30 points over the span),
// so an idle dashboard redraws it once in five seconds, not every second.
export const CHART_STEP_MS = 5000;

// Health lines appear above these usages (strictly above).
export const HEALTH_LIMITS = { cpu: 80, ram: 85, storage: 90 } as const;

export interface LinkCard {
  title: string;
  line: string;
  text: string;
  to: string;
  icon: LucideIcon;
}

export const linkCards: readonly LinkCard[] = [
  {
    title: 'PC Tweaks',
    line: 'Optimize Windows settings',
    text: 'Safe, verified tweaks for performance, gaming, privacy, and more. All with one-click rollback.',
    to: '/pc-tweaks',
    icon: Settings,
  },
  {
    title: 'Gaming Optimisation',
    line: 'Boost gaming performance',
    text: 'Game Mode, graphics preferences, background management, and game-specific profiles.',
    to: '/gaming-optimisation',
    icon: Gamepad2,
  },
  {
    title: 'Kesta AI',
    line: 'Your local AI assistant',
    text: 'Ask about your hardware, get optimization advice, troubleshoot issues - all offline.',
    to: '/kesta-ai',
    icon: Bot,
  },
];

export interface QuickAction {
  title: string;
  line: string;
  to: string;
  icon: LucideIcon;
}

export const quickActions: readonly QuickAction[] = [
  { title: 'System Scan', line: 'Find issues', to: '/system-scanner', icon: Search },
  { title: 'Quick Cleanup', line: 'Free space', to: '/clean-pc', icon: Brush },
  { title: 'Apply Profile', line: 'Gaming/Balanced', to: '/profiles', icon: User },
  { title: 'Restore Point', line: 'Save tweak values', to: '/restore-centre', icon: RotateCcw },
];
