import type { OptimisationRecord, TweakRecord } from '../../api/types';
import type { Catalogue } from '../tweaks/tweakRules';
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

// The tweaks whose recommended (applied) value a restore from a point
// writes, from the values read now: what the risk question is asked about.
// Entries the native run leaves alone are not among them: ids the catalogue
// lacks, values already as recorded, tweaks needing rights the window
// lacks. A recorded "NotSet" puts the Windows default back.
export function appliedByPoint(catalogue: Catalogue, items: readonly { id: string; value: string }[], isAdmin: boolean): TweakRecord[] {
  const tweaks = new Map<string, TweakRecord>();
  for (const item of items) {
    const tweak = catalogue.get(item.id);
    if (!tweak || (!isAdmin && tweak.requires_admin)) continue;
    const target = item.value === 'NotSet' ? tweak.original_value : item.value;
    if (target === tweak.recommended_value && tweak.current_value !== target) tweaks.set(tweak.id, tweak);
  }
  return [...tweaks.values()];
}

// The tweak whose applied value a rollback of `row` writes, read now; null
// when it writes another value or the value is in place already.
export function appliedByRollback(catalogue: Catalogue, row: Pick<OptimisationRecord, 'tweak_id' | 'previous_value'>): TweakRecord | null {
  const tweak = catalogue.get(row.tweak_id);
  if (!tweak) return null;
  return row.previous_value === tweak.recommended_value && tweak.current_value !== tweak.recommended_value ? tweak : null;
}
