// Times the native side records are Unix seconds; pages show them as a
// local date and time, or as a short age.

// "just now", "{m}m ago", "{h}h ago", "{d}d ago". Whole units only, counted
// down from minutes, so 61 minutes is "1h ago" and 49 hours "2d ago"; a time
// in the future (a clock set back) is "just now".
export function timeAgo(unixSeconds: number, nowMs: number = Date.now()): string {
  if (typeof unixSeconds !== 'number' || !Number.isFinite(unixSeconds)) return '—';
  const minutes = Math.floor((nowMs - unixSeconds * 1000) / 60_000);
  if (!(minutes >= 1)) return 'just now';
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

// The local date and time of a Unix-seconds stamp; "—" for a missing one.
export function localDateTime(unixSeconds: number | null | undefined): string {
  if (typeof unixSeconds !== 'number' || !Number.isFinite(unixSeconds)) return '—';
  return new Date(unixSeconds * 1000).toLocaleString();
}
