const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

// A size with up to two decimals and no trailing zeros: "0 B", "1023 B",
// "1.5 KB", "2 MB", "4.55 GB". Sizes from a terabyte up stay in TB
// ("2048 TB"), as there is no larger unit here; anything that is not a
// positive number of bytes reads "0 B".
export function sizeText(bytes: number | null | undefined): string {
  let n = typeof bytes === 'number' && Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (n === 0) return '0 B';
  let unit = 0;
  while (n >= 1024 && unit < UNITS.length - 1) {
    n /= 1024;
    unit += 1;
  }
  return `${Number(n.toFixed(2))} ${UNITS[unit]}`;
}
