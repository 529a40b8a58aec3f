// While the monitor is shown it asks for a new snapshot this often, so its
// charts follow the machine instead of repeating one stale reading.
export const REFRESH_MS = 2000;
// A point is taken this long after each new snapshot, and then as often.
export const SAMPLE_MS = 1000;
// Points the history keeps.
export const HISTORY_POINTS = 60;

export type TimeRange = '1m' | '5m' | '15m' | '1h';

export const timeRanges: readonly { value: TimeRange; label: string }[] = [
  { value: '1m', label: '1 Minute' },
  { value: '5m', label: '5 Minutes' },
  { value: '15m', label: '15 Minutes' },
  { value: '1h', label: '1 Hour' },
];

// The colour rule of this page's cards, as hex for the charts.
export const MUTED_HEX = '#6B6B6B';
