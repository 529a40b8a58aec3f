import type { OptimisationRecord } from '../../api/types';
import { matchesResult, type HistoryResultFilter } from './historyRows';
import { matchesQuery } from '../../components/ui/TextFilter';

// The page reads the rows with empty text where the database holds null.
export interface HistoryRecord extends Omit<OptimisationRecord, 'previous_value' | 'new_value' | 'error_message'> {
  previous_value: string;
  new_value: string;
  error_message: string;
}

const asText = (v: unknown): string => (v === null || v === undefined ? '' : String(v));

export function toHistoryRecord(row: OptimisationRecord): HistoryRecord {
  return {
    ...row,
    previous_value: asText(row.previous_value),
    new_value: asText(row.new_value),
    error_message: asText(row.error_message),
  };
}

export interface HistoryFilter {
  query: string;
  category: string;
  result: HistoryResultFilter;
}

export function filterHistory(rows: readonly HistoryRecord[], f: HistoryFilter): HistoryRecord[] {
  return rows.filter(
    (r) =>
      matchesQuery(f.query, r.name, r.category) &&
      (f.category === 'all' || r.category === f.category) &&
      matchesResult(r, f.result),
  );
}

// What a stored point is shown as. The stored description of older points
// called every point automatic, though each was made and named by the user,
// so the line says what the point holds instead.
export function restorePointLine(size: number | null): string {
  return size === null ? 'Quillbright snapshot' : `Snapshot of ${size} tweak values`;
}
