import { Bot, CheckCircle, Home, Shield, Zap, type LucideIcon } from 'lucide-react';

export interface SplashStep {
  id: string;
  label: string;
  icon: LucideIcon;
}

export const steps: SplashStep[] = [
  { id: 'init', label: 'Initializing Quillbright...', icon: Home },
  { id: 'hardware', label: 'Detecting hardware...', icon: Zap },
  { id: 'ai', label: 'Loading Kesta AI...', icon: Bot },
  { id: 'security', label: 'Verifying security...', icon: Shield },
  { id: 'ready', label: 'Ready to optimize', icon: CheckCircle },
];

export const TICK_MS = 300;
export const ALL_DONE_DELAY_MS = 300;
export const COMPLETE_DELAY_MS = 500;
// The timeline starts with the first frame, or after this long when no
// frame is ever drawn.
export const FIRST_FRAME_LIMIT_MS = 2000;
export const FOOTER_TEXT = 'No internet required • No accounts • No subscriptions';
