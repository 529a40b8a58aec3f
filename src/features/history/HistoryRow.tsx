import clsx from 'clsx';
import { motion } from 'framer-motion';
import { AlertTriangle, CheckCircle, Loader2, RotateCcw } from 'lucide-react';
import type { OptimisationRecord } from '../../api/types';
import LongName from '../../components/kit/LongName';
import ExpandableCard from '../../components/ui/ExpandableCard';
import ValueBox from '../../components/ui/ValueBox';
import { localDateTime, timeAgo } from '../../lib/time';
import { useCategoryName } from '../tweaks/categoryNames';
import { historyStatus, isUndoable } from './historyRows';
import HistoryStatusBadge from './HistoryStatusBadge';
import { RESTORED_NOTE, ROLLED_BACK_NOTE } from './restoreCentre.data';
import type { HistoryRecord } from './restoreCentre';

// A recorded value as text: "—" for none, objects and lists as compact JSON.
export function valueToString(value: unknown): string {
  if (value === null || value === undefined) return '—';
  if (typeof value === 'object') {
    try {
      return JSON.stringify(value);
    } catch {
      return String(value);
    }
  }
  return String(value);
}

// The row keeps the category's id; the badge says its name.
function CategoryBadge({ category, className }: { category: string; className?: string }) {
  const nameOf = useCategoryName();
  return (
    <span className={clsx('kesta-badge-info', className)} data-testid="category-badge" data-category={category}>
      {nameOf(category)}
    </span>
  );
}

// One recorded change, as the audit table's row (the History page) or as
// the card the Restore Centre rolls back from: the same name, category,
// outcome, values and time either way.
export type HistoryRowProps =
  | { layout: 'table'; row: OptimisationRecord; index: number; now: number }
  | {
      layout: 'card';
      row: HistoryRecord;
      index: number;
      // A later rollback of the same tweak undid this row's change.
      undone: boolean;
      expanded: boolean;
      onToggle: () => void;
      busy: boolean;
      onRollback: () => void;
    };

export default function HistoryRow(props: HistoryRowProps) {
  return props.layout === 'table' ? <TableRow {...props} /> : <CardRow {...props} />;
}

function TableRow({ row, index, now }: Extract<HistoryRowProps, { layout: 'table' }>) {
  return (
    <motion.tr
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      transition={{ delay: Math.min(index, 30) * 0.02 }}
      data-testid="history-row"
      data-tweak={row.tweak_id}
    >
      {/* The name keeps room for its words; the values and the date
          give way first on a narrow window. */}
      <td>
        <LongName text={row.name} lines={3} className="min-w-[10rem] font-medium" />
        <p className="font-mono text-xs text-kesta-text-dim [overflow-wrap:anywhere]">{row.tweak_id ?? ''}</p>
      </td>
      <td>
        <CategoryBadge category={row.category} className="whitespace-nowrap" />
      </td>
      <td className="min-w-[5rem] font-mono text-body-sm [overflow-wrap:anywhere]">
        <span>{valueToString(row.previous_value)}</span>
        <span className="mx-2 text-kesta-accent">→</span>
        <span>{valueToString(row.new_value)}</span>
      </td>
      <td>
        <p className="whitespace-nowrap text-body-sm" data-testid="time-ago">
          {timeAgo(row.timestamp, now)}
        </p>
        <p className="text-xs text-kesta-text-dim">{localDateTime(row.timestamp)}</p>
      </td>
      <td className="whitespace-nowrap">
        <HistoryStatusBadge row={row} />
      </td>
    </motion.tr>
  );
}

function CardRow({ row, index, undone, expanded, onToggle, busy, onRollback }: Extract<HistoryRowProps, { layout: 'card' }>) {
  const status = historyStatus(row);
  const ok = status !== 'failed';
  // An applied or restored row can be rolled back once; after that it says so.
  const canRollback = isUndoable(row) && !undone;
  return (
    <motion.li
      initial={{ opacity: 0, y: 4 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ delay: Math.min(index, 20) * 0.03 }}
      data-testid="history-row"
      data-tweak={row.tweak_id}
      data-status={status}
      data-undone={undone || undefined}
    >
      <ExpandableCard
        expanded={expanded}
        onToggle={onToggle}
        toggleLabel={`${row.name} details`}
        header={
          <div className="flex min-w-0 items-start gap-3">
            <span
              className={clsx(
                'flex h-9 w-9 shrink-0 items-center justify-center rounded-lg',
                ok ? 'bg-kesta-success/10 text-kesta-success' : 'bg-kesta-error/10 text-kesta-error',
              )}
            >
              {ok ? <CheckCircle className="h-4 w-4" aria-hidden /> : <AlertTriangle className="h-4 w-4" aria-hidden />}
            </span>
            <div className="min-w-0">
              <div className="flex flex-wrap items-center gap-2">
                <span className="break-words font-medium">{row.name}</span>
                <CategoryBadge category={row.category} />
                <HistoryStatusBadge row={row} />
              </div>
              <p className="mt-0.5 text-xs text-kesta-text-dim [overflow-wrap:anywhere]">
                {localDateTime(row.timestamp)} • {row.tweak_id}
                {status === 'restored' && ` • ${RESTORED_NOTE}`}
              </p>
            </div>
          </div>
        }
        actions={
          canRollback ? (
            <button type="button" className="kesta-btn-danger kesta-btn-sm" disabled={busy} aria-label={`Rollback ${row.name}`} onClick={onRollback}>
              {busy ? <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden /> : <RotateCcw className="h-3.5 w-3.5" aria-hidden />}
              Rollback
            </button>
          ) : undone ? (
            <span className="kesta-badge-dim" data-testid="rolled-back-note">
              {ROLLED_BACK_NOTE}
            </span>
          ) : null
        }
      >
        <div className="kesta-grid-2 gap-2">
          <ValueBox label="Previous Value" value={row.previous_value || 'N/A'} />
          <ValueBox label="New Value" value={row.new_value || 'N/A'} />
          <ValueBox label="Timestamp" value={localDateTime(row.timestamp)} />
          <ValueBox label="Tweak ID" value={row.tweak_id} />
        </div>
        {row.error_message && (
          <div className="mt-2 rounded-lg border border-kesta-error/30 bg-kesta-error/5 px-3 py-2">
            <p className="text-xs text-kesta-error">Error Details</p>
            <p className="break-words font-mono text-body-sm">{row.error_message}</p>
          </div>
        )}
      </ExpandableCard>
    </motion.li>
  );
}
