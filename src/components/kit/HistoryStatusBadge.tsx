import type { OptimisationRecord } from '../../api/types';
import { historyStatus } from './historyRows';

const look = {
  'rolled-back': ['kesta-badge-warning', 'Rolled Back'],
  success: ['kesta-badge-success', 'Applied'],
  failed: ['kesta-badge-error', 'Failed'],
} as const;

// "Rolled Back", "Applied" or "Failed" for one history row; a failed row
// carries its error text as the hover title.
export default function HistoryStatusBadge({ row }: { row: Pick<OptimisationRecord, 'success' | 'rolled_back' | 'error_message'> }) {
  const status = historyStatus(row);
  const [className, text] = look[status];
  return (
    <span
      className={className}
      title={status === 'failed' && row.error_message ? row.error_message : undefined}
      data-testid="history-status"
    >
      {text}
    </span>
  );
}
