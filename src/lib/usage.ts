import { percentOf } from './percent';

// One colour rule for a usage percentage in the shell and the pages: 90 or
// more is an error, 70 or more a warning, anything lower is fine.
export type UsageTone = 'error' | 'warning' | 'success';

export function usageTone(percent: number): UsageTone {
  if (percent >= 90) return 'error';
  if (percent >= 70) return 'warning';
  return 'success';
}

export const toneText: Record<UsageTone, string> = {
  error: 'text-kesta-error',
  warning: 'text-kesta-warning',
  success: 'text-kesta-success',
};

export const toneBg: Record<UsageTone, string> = {
  error: 'bg-kesta-error',
  warning: 'bg-kesta-warning',
  success: 'bg-kesta-success',
};

// The same as CSS colours for inline styles and charts: the look's own
// custom properties, so the light look gets its darker, readable shades.
export const toneColor: Record<UsageTone, string> = {
  error: 'var(--color-error)',
  warning: 'var(--color-warning)',
  success: 'var(--color-success)',
};

// The readings a snapshot carries for the usage figures; the snapshot
// carries more.
export interface UsageReadings {
  cpu?: { usage?: number | null } | null;
  memory?: { used?: number | null; total?: number | null } | null;
  gpu?: readonly ({ usage?: number | null } | null | undefined)[] | null;
  storage?: readonly ({ used?: number | null; total?: number | null } | null | undefined)[] | null;
}

// The three live readings every view shows, from whatever snapshot is held:
// 0 for anything absent.
export function cpuUsage(info: UsageReadings | null | undefined): number {
  const v = info?.cpu?.usage;
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

export function ramUsage(info: UsageReadings | null | undefined): number {
  return percentOf(info?.memory?.used, info?.memory?.total);
}

export function gpuUsage(info: UsageReadings | null | undefined): number {
  const v = info?.gpu?.[0]?.usage;
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

export function storageUsage(info: UsageReadings | null | undefined): number {
  const first = info?.storage?.[0];
  return percentOf(first?.used, first?.total);
}
