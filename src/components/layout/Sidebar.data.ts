import {
  Activity,
  Battery,
  Bot,
  Brush,
  Cpu,
  Gamepad2,
  History,
  LayoutDashboard,
  MousePointer2,
  RotateCcw,
  Settings,
  Shield,
  SlidersHorizontal,
  Trash2,
  User,
  Wifi,
  Zap,
  type LucideIcon,
} from 'lucide-react';

export type NavBadge = 'Core' | 'Beta' | 'Adv.' | 'AI';

export interface NavEntry {
  id: string;
  label: string;
  icon: LucideIcon;
  badge?: NavBadge;
}

export const navigation: NavEntry[] = [
  { id: 'dashboard', label: 'Dashboard', icon: LayoutDashboard },
  { id: 'system-monitor', label: 'System Monitor', icon: Activity },
  { id: 'hardware-info', label: 'Hardware Info', icon: Cpu },
  { id: 'pc-tweaks', label: 'PC Tweaks', icon: Settings, badge: 'Core' },
  { id: 'gaming-optimisation', label: 'Gaming', icon: Gamepad2 },
  { id: 'performance', label: 'Performance', icon: Zap },
  { id: 'power-management', label: 'Power', icon: Battery },
  { id: 'windows-debloat', label: 'Debloat', icon: Trash2, badge: 'Beta' },
  { id: 'privacy', label: 'Privacy', icon: Shield },
  { id: 'advanced-tweaks', label: 'Advanced', icon: SlidersHorizontal, badge: 'Adv.' },
  { id: 'mouse-keyboard', label: 'Mouse & Keyboard', icon: MousePointer2 },
  { id: 'network-optimiser', label: 'Network', icon: Wifi },
  { id: 'clean-pc', label: 'CleanPC', icon: Brush },
  { id: 'kesta-ai', label: 'Kesta AI', icon: Bot, badge: 'AI' },
  { id: 'restore-centre', label: 'Restore Centre', icon: RotateCcw },
  { id: 'optimisation-history', label: 'History', icon: History },
  { id: 'profiles', label: 'Profiles', icon: User },
  { id: 'settings', label: 'Settings', icon: Settings },
];

export const badgeColors: Record<NavBadge, string> = {
  Core: 'kesta-badge-accent',
  Beta: 'kesta-badge-warning',
  'Adv.': 'kesta-badge-error',
  AI: 'kesta-badge-info',
};
