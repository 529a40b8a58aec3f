import { useCallback, useRef, useState } from 'react';
import { useLatestRequest } from '../../api/latestRequest';
import type { HistoryCounts, OptimisationRecord } from '../../api/types';
import { useNotify } from '../../components/kit/notify';
import { useBusy } from '../../components/kit/useBusyIds';
import { errorText } from '../../lib/bridge';
import { readHistoryStart, withOlderHistory } from './historyRows';

export type StartRead = { ok: true; rows: OptimisationRecord[] } | { ok: false; error: unknown };

// The history as a page holds it: its newest pages of rows and the counters
// of the whole of it. Reads can overlap (a refresh while the one after a
// rollback runs); only the newest may write.
export function useHistoryPages() {
  const notify = useNotify();
  const requests = useLatestRequest();
  const older = useBusy();
  const [rows, setRows] = useState<OptimisationRecord[]>([]);
  const [counts, setCounts] = useState<HistoryCounts | null>(null);
  // Why the last read failed; null after a good one.
  const [error, setError] = useState<string | null>(null);
  // Counts the reads begun, so that older rows fetched meanwhile are dropped.
  const reads = useRef(0);

  // Reads the first page and the counters afresh. Answers what came of it,
  // or null when a newer read took over (or the page is gone).
  const readStart = useCallback(async (): Promise<StartRead | null> => {
    reads.current += 1;
    const request = requests.begin();
    try {
      const start = await readHistoryStart();
      if (!request.isCurrent()) return null;
      setRows(start.rows);
      setCounts(start.counts);
      setError(null);
      return { ok: true, rows: start.rows };
    } catch (err) {
      if (!request.isCurrent()) return null;
      setError(errorText(err));
      return { ok: false, error: err };
    }
  }, [requests]);

  // The next page of older rows after those held. A read that starts
  // meanwhile wins: its first page replaces what this one would add to.
  const showOlder = () =>
    older.run(async () => {
      const generation = reads.current;
      try {
        const next = await withOlderHistory(rows);
        if (generation === reads.current) setRows(next);
      } catch (err) {
        notify.failed('Older Rows Not Loaded', err);
      }
    });

  return { rows, counts, error, readStart, showOlder, loadingOlder: older.busy };
}
