import type { OptimisationRecord } from '../../api/types';
import { historyStatus } from './historyRows';

const look = {
  'rolled-back': ['kesta-badge-warning', 'Rolled Back', 'Restored to its Windows default'],
  restored: ['kesta-badge-info', 'Restored', "Restored to the restore point's value"],
  success: ['kesta-badge-success', 'Applied', undefined],
  failed: ['kesta-badge-error', 'Failed', undefined],
} as const;

// "Rolled Back", "Restored", "Applied" or "Failed" for one history row,
// with what the change did as the hover title; a failed row carries its
// error text there.
export default function HistoryStatusBadge({
  row,
}: {
  row: Pick<OptimisationRecord, 'success' | 'rolled_back' | 'rolled_back_at' | 'error_message'>;
}) {
  const status = historyStatus(row);
  const [className, text, said] = look[status];
  return (
    <span
      className={className}
      title={status === 'failed' ? row.error_message || undefined : said}
      data-testid="history-status"
    >
      {text}
    </span>
  );
}
