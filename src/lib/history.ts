// Rolling histories of live readings: a list keeps its newest `cap`
// points, oldest first, so charts never grow while a page stays open.
export function appendCapped<T>(list: readonly T[], point: T, cap: number): T[] {
  const next = [...list, point];
  return next.length > cap ? next.slice(next.length - cap) : next;
}

// The time of day a point was taken, in the user's own clock format with
// two-digit fields ("14:05", or "14:05:09" with seconds).
export function clockLabel(at: Date, withSeconds = false): string {
  return at.toLocaleTimeString([], {
    hour: '2-digit',
    minute: '2-digit',
    ...(withSeconds ? { second: '2-digit' } : {}),
  });
}
