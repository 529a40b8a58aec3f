import type { OptimisationRecord } from '../../api/types';

// One history row's outcome. A change that did not take is a failure,
// whether it was an apply or a rollback: a failed rollback rolled nothing
// back. The three are disjoint, so the counters add up to the total.
export type HistoryStatus = 'rolled-back' | 'success' | 'failed';
export type HistoryResultFilter = 'all' | HistoryStatus;

export function historyStatus(row: Pick<OptimisationRecord, 'success' | 'rolled_back'>): HistoryStatus {
  if (row.success !== 1) return 'failed';
  return row.rolled_back === 1 ? 'rolled-back' : 'success';
}

export function matchesResult(row: Pick<OptimisationRecord, 'success' | 'rolled_back'>, filter: HistoryResultFilter): boolean {
  return filter === 'all' || historyStatus(row) === filter;
}

// The applied rows that a later successful rollback of the same tweak
// undid (rows come newest first). Such a row is history, not something to
// roll back a second time.
export function undoneApplyIds(
  rows: readonly Pick<OptimisationRecord, 'id' | 'tweak_id' | 'success' | 'rolled_back'>[],
): Set<string> {
  const rolledBackSince = new Set<string | null>();
  const undone = new Set<string>();
  for (const row of rows) {
    const status = historyStatus(row);
    if (status === 'rolled-back') rolledBackSince.add(row.tweak_id);
    else if (status === 'success' && rolledBackSince.has(row.tweak_id)) undone.add(row.id);
  }
  return undone;
}

export interface HistoryCounts {
  total: number;
  successful: number;
  failed: number;
  rolledBack: number;
}

export function historyCounts(rows: readonly Pick<OptimisationRecord, 'success' | 'rolled_back'>[]): HistoryCounts {
  return {
    total: rows.length,
    successful: rows.filter((r) => matchesResult(r, 'success')).length,
    failed: rows.filter((r) => matchesResult(r, 'failed')).length,
    rolledBack: rows.filter((r) => matchesResult(r, 'rolled-back')).length,
  };
}

// The categories of all rows, each once, sorted.
export function historyCategories(rows: readonly Pick<OptimisationRecord, 'category'>[]): string[] {
  const set = new Set<string>();
  for (const r of rows) if (typeof r.category === 'string' && r.category !== '') set.add(r.category);
  return [...set].sort();
}

// The native side answers a list of rows; anything else (a broken reply)
// is no rows rather than a page that throws while drawing.
export function historyRowsOf(reply: unknown): OptimisationRecord[] {
  if (!Array.isArray(reply)) return [];
  return reply.filter((r): r is OptimisationRecord => r !== null && typeof r === 'object' && typeof r.id === 'string');
}
