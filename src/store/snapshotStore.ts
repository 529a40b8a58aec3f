import { useEffect } from 'react';
import { create } from 'zustand';
import { api } from '../api/client';
import type { SystemInfo } from '../api/types';
import { IS_APP_WINDOW } from '../lib/bridge';
import { latestRequests } from '../api/latestRequest';

export const LIVE_READ_FAILED = 'Could not read live system information.';

export interface SnapshotState {
  // The latest snapshot; null until the first one arrives.
  systemInfo: SystemInfo | null;
  // True from start until the first request has finished, never again.
  isLoading: boolean;
  error: string | null;
}

const initial: SnapshotState = { systemInfo: null, isLoading: true, error: null };

// The machine snapshot shared by every page. Pages read it through
// selectors, so a page redraws only when the part it reads changes, not on
// every refresh.
export const useSnapshotStore = create<SnapshotState>()(() => ({ ...initial }));

// Answers can arrive out of order; only the newest request may write.
const refreshes = latestRequests();
// When the newest request began, whatever asked for it.
let lastBegan = Number.NEGATIVE_INFINITY;

// `freshNetwork`: the connection is read from Windows for this refresh (a
// Rescan, or the read after a change to it), not reused from a recent one.
export async function refreshSystemInfo(options: { freshNetwork?: true } = {}): Promise<void> {
  const request = refreshes.begin();
  lastBegan = Date.now();
  try {
    const info = await api.getSystemInfo(options);
    if (request.isCurrent()) useSnapshotStore.setState({ systemInfo: info, error: null });
  } catch (err) {
    // Keep the snapshot already held: an old true reading beats none.
    const skipped = !IS_APP_WINDOW;
    if (request.isCurrent()) {
      useSnapshotStore.setState({ error: skipped ? (err instanceof Error ? err.message : String(err)) : LIVE_READ_FAILED });
    }
  } finally {
    if (useSnapshotStore.getState().isLoading) useSnapshotStore.setState({ isLoading: false });
  }
}

export function resetSnapshotStore(): void {
  refreshes.cancelAll();
  lastBegan = Number.NEGATIVE_INFINITY;
  pollers.clear();
  restartPoller();
  useSnapshotStore.setState({ ...initial }, true);
}

export const selectSystemInfo = (s: SnapshotState) => s.systemInfo;
export const selectIsLoading = (s: SnapshotState) => s.isLoading;
export const selectError = (s: SnapshotState) => s.error;

// Asks for a new snapshot every `intervalMs` while the calling page is
// shown. A tick is skipped while the previous request is still out, so slow
// answers never pile up; several pages polling at once share the requests.
// A tick that comes well inside an interval of the last request (the
// start's read sent late on a busy machine, a read after a change) waits
// until a whole interval has passed since it, so polls never bunch up.
const pollers = new Map<number, number>();
let pollTimer: ReturnType<typeof setTimeout> | null = null;
let pollInterval = 0;
const EARLY_SHARE = 0.8;

function restartPoller(): void {
  const wanted = pollers.size === 0 ? 0 : Math.min(...pollers.keys());
  if (wanted === pollInterval) return;
  if (pollTimer !== null) clearTimeout(pollTimer);
  pollTimer = null;
  pollInterval = wanted;
  if (wanted === 0) return;
  // Belongs to this timer: a request left hanging by an earlier one must not
  // hold back the next.
  let running = false;
  const tick = () => {
    const since = Date.now() - lastBegan;
    const early = !running && since < wanted * EARLY_SHARE;
    if (!running && !early) {
      running = true;
      void refreshSystemInfo().finally(() => {
        running = false;
      });
    }
    pollTimer = setTimeout(tick, early ? wanted - since : wanted);
  };
  pollTimer = setTimeout(tick, wanted);
}

export function useSnapshotPoller(intervalMs: number): void {
  useEffect(() => {
    pollers.set(intervalMs, (pollers.get(intervalMs) ?? 0) + 1);
    restartPoller();
    return () => {
      const left = (pollers.get(intervalMs) ?? 1) - 1;
      if (left <= 0) pollers.delete(intervalMs);
      else pollers.set(intervalMs, left);
      restartPoller();
    };
  }, [intervalMs]);
}
