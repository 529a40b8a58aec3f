import { Cpu, Gamepad2, HardDrive, Settings, Shield, SlidersHorizontal, Wifi, Zap, type LucideIcon } from 'lucide-react';

// Icons of the catalogue's categories. An id not listed here (the input
// tweaks have no category record) gets the generic icon in the accent colour.
export const categoryIcons: Record<string, LucideIcon> = {
  windows_performance: Cpu,
  gaming: Gamepad2,
  system_responsiveness: Zap,
  storage: HardDrive,
  privacy: Shield,
  network: Wifi,
  advanced: SlidersHorizontal,
};
export const fallbackCategoryIcon: LucideIcon = Settings;

export interface RiskStyle {
  text: string;
  // Tile and badge background with its border.
  surface: string;
}

export const riskStyles: Record<string, RiskStyle> = {
  low: { text: 'text-kesta-success', surface: 'bg-kesta-success/10 border-kesta-success/20' },
  medium: { text: 'text-kesta-warning', surface: 'bg-kesta-warning/10 border-kesta-warning/20' },
  high: { text: 'text-kesta-error', surface: 'bg-kesta-error/10 border-kesta-error/20' },
  critical: { text: 'text-kesta-error', surface: 'bg-kesta-error/20 border-kesta-error/40' },
};
// A rating the page does not know is drawn neutral rather than as safe.
export const unknownRisk: RiskStyle = { text: 'text-kesta-text-muted', surface: 'bg-kesta-panel-hover border-kesta-border' };

export const TEXTS = {
  noMatch: 'Try adjusting your search terms',
  emptyCategory: 'No tweaks available for the selected category',
} as const;
