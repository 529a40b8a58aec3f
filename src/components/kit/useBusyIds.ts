import { useCallback, useRef, useState } from 'react';

// Which items have an operation running, by id: one operation ending never
// clears another's mark. A second start of an id still running is ignored,
// so a double click sends one command: the mark is set at once, before the
// button has been drawn disabled.
export function useBusyIds() {
  const running = useRef(new Set<string>());
  const [busy, setBusy] = useState<ReadonlySet<string>>(() => new Set());
  const run = useCallback(async <T,>(id: string, work: () => Promise<T>): Promise<T | undefined> => {
    if (running.current.has(id)) return undefined;
    running.current.add(id);
    setBusy(new Set(running.current));
    try {
      return await work();
    } finally {
      running.current.delete(id);
      setBusy(new Set(running.current));
    }
  }, []);
  const isBusy = useCallback((id: string) => busy.has(id), [busy]);
  return { isBusy, run, anyBusy: busy.size > 0 };
}

// One operation at a time for a single button or form.
export function useBusy() {
  const { isBusy, run } = useBusyIds();
  const runOnce = useCallback(<T,>(work: () => Promise<T>) => run('', work), [run]);
  return { busy: isBusy(''), run: runOnce };
}
