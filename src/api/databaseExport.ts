import type { RestorePointRow } from './types';

function isRestorePointRow(row: unknown): row is RestorePointRow {
  if (row === null || typeof row !== 'object') return false;
  const r = row as Record<string, unknown>;
  return typeof r.id === 'string' && typeof r.created_at === 'number';
}

// The stored restore points of an export, newest first (ties keep the
// database's order).
export function restorePointsOf(exported: unknown): RestorePointRow[] {
  if (exported === null || typeof exported !== 'object') return [];
  const rows = (exported as Record<string, unknown>).restore_points;
  if (!Array.isArray(rows)) return [];
  return rows
    .filter(isRestorePointRow)
    .map((r, i) => ({ r, i }))
    .sort((a, b) => b.r.created_at - a.r.created_at || a.i - b.i)
    .map(({ r }) => ({ ...r, name: typeof r.name === 'string' ? r.name : '' }));
}

// How many tweak values a snapshot holds; null when its text is unreadable.
export function snapshotSize(snapshot: string | null | undefined): number | null {
  if (typeof snapshot !== 'string') return null;
  try {
    const parsed: unknown = JSON.parse(snapshot);
    return Array.isArray(parsed) ? parsed.length : null;
  } catch {
    return null;
  }
}

// The values a stored snapshot holds, read as the native restore reads
// them: anything but a JSON array holds none, an element without a text id
// gets the empty id (no tweak has it), one without a text value "NotSet".
export function snapshotItems(snapshot: string | null | undefined): { id: string; value: string }[] {
  if (typeof snapshot !== 'string') return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(snapshot);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.map((element: unknown) => {
    const e = element !== null && typeof element === 'object' ? (element as Record<string, unknown>) : {};
    return { id: typeof e.id === 'string' ? e.id : '', value: typeof e.value === 'string' ? e.value : 'NotSet' };
  });
}

// Row counts per table, for a summary that reads the database instead of
// guessing its size.
export function tableRowCount(exported: unknown, table: string): number | null {
  if (exported === null || typeof exported !== 'object') return null;
  const rows = (exported as Record<string, unknown>)[table];
  return Array.isArray(rows) ? rows.length : null;
}
