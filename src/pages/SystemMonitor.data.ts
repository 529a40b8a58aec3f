// While the monitor is shown it asks for a new snapshot this often, so its
// charts follow the machine instead of repeating one stale reading.
export const REFRESH_MS = 2000;
// The most points a chart draws; longer ranges are thinned to this.
export const CHART_POINTS = 300;

// Chart time labels show seconds for ranges up to this long.
export const SECONDS_UP_TO_MS = 900_000;

export type TimeRange = '1m' | '5m' | '15m' | '1h';

const RANGE_MS: Record<TimeRange, number> = { '1m': 60_000, '5m': 300_000, '15m': 900_000, '1h': 3_600_000 };

// The span of history a range keeps and shows.
export const rangeMs = (range: TimeRange): number => RANGE_MS[range];

// How far apart the time axis's labels stand for each range: six or seven
// distinct labels across the span, on the clock's whole steps.
const TICK_STEP_MS: Record<TimeRange, number> = { '1m': 10_000, '5m': 60_000, '15m': 180_000, '1h': 600_000 };
export const tickStepMs = (range: TimeRange): number => TICK_STEP_MS[range];

export const timeRanges: readonly { value: TimeRange; label: string }[] = [
  { value: '1m', label: '1 Minute' },
  { value: '5m', label: '5 Minutes' },
  { value: '15m', label: '15 Minutes' },
  { value: '1h', label: '1 Hour' },
];

// A card with no reading to colour.
export const MUTED_COLOR = 'var(--color-text-muted)';
