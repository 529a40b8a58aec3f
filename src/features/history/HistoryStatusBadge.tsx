import type { OptimisationRecord } from '../../api/types';
import { historyStatus } from './historyRows';

const look = {
  'rolled-back': ['kesta-badge-warning', 'Rolled Back', undefined],
  restored: ['kesta-badge-info', 'Restored', "Restored to the restore point's value"],
  success: ['kesta-badge-success', 'Applied', undefined],
  failed: ['kesta-badge-error', 'Failed', undefined],
} as const;

// What a rollback wrote, from its own row: the earlier value it put back
// (the Windows default only when a Restore put that back), or the removal
// of a value that had not existed.
export function rolledBackTitle(newValue: unknown): string {
  if (newValue === 'NotSet') return 'Rolled back: the value was removed, as it did not exist before';
  if (typeof newValue !== 'string' || newValue === '') return 'Rolled back';
  return `Rolled back: set to ${newValue}`;
}

// "Rolled Back", "Restored", "Applied" or "Failed" for one history row,
// with what the change did as the hover title; a failed row carries its
// error text there.
export default function HistoryStatusBadge({
  row,
}: {
  row: Pick<OptimisationRecord, 'success' | 'rolled_back' | 'rolled_back_at' | 'error_message'> & { new_value?: unknown };
}) {
  const status = historyStatus(row);
  const [className, text, said] = look[status];
  const title = status === 'failed' ? row.error_message || undefined : status === 'rolled-back' ? rolledBackTitle(row.new_value) : said;
  return (
    <span
      className={className}
      title={title}
      data-testid="history-status"
    >
      {text}
    </span>
  );
}
