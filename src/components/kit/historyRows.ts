import type { OptimisationRecord } from '../../api/types';

// One history row's outcome. A row that records a rollback is a rollback
// whatever its success flag says.
export type HistoryStatus = 'rolled-back' | 'success' | 'failed';
export type HistoryResultFilter = 'all' | HistoryStatus;

export function historyStatus(row: Pick<OptimisationRecord, 'success' | 'rolled_back'>): HistoryStatus {
  if (row.rolled_back === 1) return 'rolled-back';
  return row.success === 1 ? 'success' : 'failed';
}

// "failed" is every row whose change did not take, rollbacks included, so
// a failed rollback is found under both filters.
export function matchesResult(row: Pick<OptimisationRecord, 'success' | 'rolled_back'>, filter: HistoryResultFilter): boolean {
  switch (filter) {
    case 'all':
      return true;
    case 'success':
      return row.success === 1 && row.rolled_back !== 1;
    case 'failed':
      return row.success !== 1;
    case 'rolled-back':
      return row.rolled_back === 1;
    default:
      return true;
  }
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
