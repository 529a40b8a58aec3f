// A measured figure that is really there: snapshots send 0 or null for
// what they could not measure (a clock, a temperature, video memory).
export function measured(n: number | null | undefined): n is number {
  return typeof n === 'number' && Number.isFinite(n) && n !== 0;
}

// A text reading, or the page's fallback when it is missing or empty.
export function textOr(value: string | null | undefined, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback;
}
