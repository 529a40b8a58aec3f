import type { HistoryCounts, OptimisationRecord } from '../../api/types';
import { useLatestRead } from '../../api/useLatestRead';
import { useNotify } from '../../components/kit/notify';
import { useBusy } from '../../components/kit/useBusyIds';
import { readHistoryStart, withOlderHistory } from './historyRows';

export interface HistoryStart {
  rows: OptimisationRecord[];
  // Counters of the whole history; null until the first good read.
  counts: HistoryCounts | null;
}

const NOTHING_READ: HistoryStart = { rows: [], counts: null };

// The history as a page holds it: its newest pages of rows and the counters
// of the whole of it, read on mount and on `reload`. Reads can overlap (a
// refresh while the one after a rollback runs); only the newest may write.
// `onError` is told why the newest read failed.
export function useHistoryPages(onError: (text: string) => void) {
  const notify = useNotify();
  const older = useBusy();
  const start = useLatestRead<HistoryStart>(readHistoryStart, NOTHING_READ, { onError });
  const { rows, counts } = start.value;

  // The next page of older rows after those held. A read that answers
  // meanwhile wins: its first page replaces what this one would add to.
  const showOlder = () =>
    older.run(async () => {
      try {
        const next = await withOlderHistory(rows);
        start.update((held) => (held.rows === rows ? { ...held, rows: next } : held));
      } catch (err) {
        notify.failed('Older Rows Not Loaded', err);
      }
    });

  return {
    rows,
    counts,
    // Why the newest read failed; null after a good one.
    error: start.error,
    loading: start.loading,
    read: start.read,
    reload: start.reload,
    showOlder,
    loadingOlder: older.busy,
  };
}
