// part ÷ total × 100, and 0 whenever that cannot be a real share: a total
// that is 0, negative or not a number (a machine that reported no memory, a
// volume without a size) would otherwise give NaN or Infinity, which turns
// into "NaN%" labels and broken bar widths and makes every threshold test
// false at once.
export function percentOf(part: number | null | undefined, total: number | null | undefined): number {
  if (typeof part !== 'number' || typeof total !== 'number') return 0;
  if (!Number.isFinite(part) || !Number.isFinite(total) || total <= 0) return 0;
  return (part / total) * 100;
}

// A width for a bar: a share held inside 0..100.
export function barWidth(percent: number): string {
  const p = Number.isFinite(percent) ? Math.min(100, Math.max(0, percent)) : 0;
  return `${p}%`;
}
