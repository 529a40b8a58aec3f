import { api } from '../../api/client';
import type { HistoryCounts, OptimisationRecord } from '../../api/types';

// One history row's outcome. A change that did not take is a failure,
// whatever made it: a failed rollback rolled nothing back. A rollback puts
// the Windows default back (rolled_back 1); a restore from a point puts the
// point's value back (rolled_back 0 with a rolled_back_at); any other row is
// an apply. The four are disjoint, so the counters add up to the total.
export type HistoryStatus = 'rolled-back' | 'restored' | 'success' | 'failed';
export type HistoryResultFilter = 'all' | HistoryStatus;

// Said in place of the rows when the history cannot be read.
export const HISTORY_UNREADABLE_TITLE = 'History could not be read';

type KindFields = Pick<OptimisationRecord, 'success' | 'rolled_back'> & Partial<Pick<OptimisationRecord, 'rolled_back_at'>>;

export function historyStatus(row: KindFields): HistoryStatus {
  if (row.success !== 1) return 'failed';
  if (row.rolled_back === 1) return 'rolled-back';
  return row.rolled_back_at === null || row.rolled_back_at === undefined ? 'success' : 'restored';
}

export function matchesResult(row: KindFields, filter: HistoryResultFilter): boolean {
  return filter === 'all' || historyStatus(row) === filter;
}

// Whether a row's change is one a rollback can undo: an apply, or a value a
// restore point put back, that took.
export function isUndoable(row: KindFields): boolean {
  const status = historyStatus(row);
  return status === 'success' || status === 'restored';
}

type LinkFields = Pick<OptimisationRecord, 'id' | 'tweak_id' | 'previous_value' | 'new_value'> & KindFields & Partial<Pick<OptimisationRecord, 'undoes_id'>>;

// The undoable rows that a later successful rollback undid (rows come
// newest first): each rollback undid one row, and only that row is history
// rather than something to roll back again. A rollback names its row
// (`undoes_id`); one stored without the link (before it was kept, or a
// Restore to the Windows default) undid the newest earlier change of its
// tweak, not yet undone, that found the value the rollback put back. An
// earlier change is never marked by a later one's rollback: its own change
// may still stand to be undone.
export function undoneApplyIds(rows: readonly LinkFields[]): Set<string> {
  const undone = new Set<string>();
  // Per tweak, the undoable rows met so far (oldest first) not yet undone.
  const open = new Map<string | null, LinkFields[]>();
  for (let i = rows.length - 1; i >= 0; i -= 1) {
    const row = rows[i];
    const held = open.get(row.tweak_id) ?? [];
    if (historyStatus(row) === 'rolled-back') {
      const linked = typeof row.undoes_id === 'string' && row.undoes_id !== '' ? row.undoes_id : null;
      const target =
        linked !== null
          ? held.find((r) => r.id === linked)
          : [...held].reverse().find((r) => r.previous_value === row.new_value);
      // A linked row older than the rows read is not among them: nothing
      // here is marked.
      if (target) {
        undone.add(target.id);
        open.set(row.tweak_id, held.filter((r) => r !== target));
      }
    } else if (isUndoable(row)) {
      open.set(row.tweak_id, [...held, row]);
    }
  }
  return undone;
}

type LaterFields = LinkFields & Pick<OptimisationRecord, 'timestamp'>;

// What a rollback of `row` would also overwrite: the value now, when it is
// no longer the one the row left, and the newest later row that set it
// (null when none did: it was changed outside this history). `rows` were
// read just before, newest first; `now` is the value read from the
// registry, or null when it could not be read, and the newest later row of
// the tweak then tells it. Null when the value is the one the row left.
export interface LaterChange<R> {
  now: string;
  by: R | null;
}

export function laterChangeOf<R extends LaterFields>(row: R, rows: readonly R[], now: string | null): LaterChange<R> | null {
  const at = rows.findIndex((r) => r.id === row.id);
  // A row older than those read is older than all of them.
  const newer = (at === -1 ? rows : rows.slice(0, at)).filter((r) => r.tweak_id === row.tweak_id && r.success === 1);
  const value = now ?? newer[0]?.new_value ?? row.new_value;
  if (value === row.new_value) return null;
  return { now: value, by: newer.find((r) => r.new_value === value) ?? null };
}

// The first page of the history (the newest rows) and the counters of the
// whole of it, read together so that they agree.
export async function readHistoryStart(): Promise<{ rows: OptimisationRecord[]; counts: HistoryCounts }> {
  const [rows, counts] = await Promise.all([api.getOptimisationHistory(), api.getOptimisationHistory({ counts: true })]);
  return { rows: historyRowsOf(rows), counts };
}

// `rows` with the next page of older rows after them. Rows added since the
// first page push older ones down, so a page can repeat rows already held:
// each is kept once.
export async function withOlderHistory(rows: readonly OptimisationRecord[]): Promise<OptimisationRecord[]> {
  const older = historyRowsOf(await api.getOptimisationHistory({ offset: rows.length }));
  const held = new Set(rows.map((r) => r.id));
  return [...rows, ...older.filter((r) => !held.has(r.id))];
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
