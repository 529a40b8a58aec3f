import { useCallback, useState } from 'react';

// Which items have an operation running, by id: one operation ending never
// clears another's mark.
export function useBusyIds() {
  const [busy, setBusy] = useState<ReadonlySet<string>>(() => new Set());
  const run = useCallback(async <T,>(id: string, work: () => Promise<T>): Promise<T> => {
    setBusy((prev) => new Set(prev).add(id));
    try {
      return await work();
    } finally {
      setBusy((prev) => {
        const next = new Set(prev);
        next.delete(id);
        return next;
      });
    }
  }, []);
  const isBusy = useCallback((id: string) => busy.has(id), [busy]);
  return { isBusy, run, anyBusy: busy.size > 0 };
}
