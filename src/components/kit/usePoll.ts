import { useEffect, useRef } from 'react';

// Calls `work` every `intervalMs` while the component is mounted. A tick is
// skipped while the previous call is still running, so slow answers never
// pile up; leaving the page clears the timer.
export function usePoll(work: () => Promise<unknown> | void, intervalMs: number, enabled = true): void {
  const latest = useRef(work);
  latest.current = work;
  useEffect(() => {
    if (!enabled) return;
    let running = false;
    const timer = setInterval(() => {
      if (running) return;
      running = true;
      Promise.resolve()
        .then(() => latest.current())
        .catch(() => undefined)
        .finally(() => {
          running = false;
        });
    }, intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs, enabled]);
}
