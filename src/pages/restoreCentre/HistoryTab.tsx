import clsx from 'clsx';
import { motion } from 'framer-motion';
import { AlertTriangle, CheckCircle, Clock, Loader2, RotateCcw } from 'lucide-react';
import { useMemo, useState } from 'react';
import HistoryFilters from '../../features/history/HistoryFilters';
import HistoryStatusBadge from '../../features/history/HistoryStatusBadge';
import {
  HISTORY_UNREADABLE_TITLE,
  historyCategories,
  historyStatus,
  isUndoable,
  undoneApplyIds,
  type HistoryResultFilter,
} from '../../features/history/historyRows';
import OlderRowsNote from '../../features/history/OlderRowsNote';
import RetryCard from '../../components/kit/RetryCard';
import EmptyState from '../../components/ui/EmptyState';
import ExpandableCard from '../../components/ui/ExpandableCard';
import Spinner from '../../components/ui/Spinner';
import ValueBox from '../../components/ui/ValueBox';
import { localDateTime } from '../../lib/time';
import {
  NO_HISTORY_TEXT,
  NO_HISTORY_TITLE,
  NO_MATCH_TEXT,
  RESULT_OPTIONS,
  RESTORED_NOTE,
  ROLLED_BACK_NOTE,
} from '../../features/history/restoreCentre.data';
import { filterHistory, type HistoryRecord } from '../../features/history/restoreCentre';
import type { RestoreCentreState } from '../../features/history/useRestoreCentre';

export default function HistoryTab({ centre }: { centre: RestoreCentreState }) {
  const { history, counts, loaded, historyError, isBusy, rollback, load, showOlder, loadingOlder } = centre;
  const [searchQuery, setSearchQuery] = useState('');
  const [filterCategory, setFilterCategory] = useState('all');
  const [filterResult, setFilterResult] = useState<HistoryResultFilter>('all');
  const [expandedRecord, setExpandedRecord] = useState<string | null>(null);

  const categories = useMemo(() => historyCategories(history), [history]);
  const undone = useMemo(() => undoneApplyIds(history), [history]);
  const shown = useMemo(
    () => filterHistory(history, { query: searchQuery, category: filterCategory, result: filterResult }),
    [history, searchQuery, filterCategory, filterResult],
  );

  if (!loaded) return <Spinner label="Loading history" className="h-64" />;
  // Rows read before stay on screen; with none, the failure is what there is to say.
  if (historyError !== null && history.length === 0) {
    return <RetryCard heading={HISTORY_UNREADABLE_TITLE} message={historyError} onRetry={() => void load()} />;
  }
  if (history.length === 0) {
    return (
      <div className="kesta-card">
        <EmptyState icon={Clock} title={NO_HISTORY_TITLE} description={NO_HISTORY_TEXT} />
      </div>
    );
  }
  return (
    <div className="space-y-4">
      <HistoryFilters
        query={searchQuery}
        onQuery={setSearchQuery}
        searchPlaceholder="Search operations..."
        searchLabel="Search operations"
        categories={categories}
        category={filterCategory}
        onCategory={setFilterCategory}
        result={filterResult}
        onResult={setFilterResult}
        resultOptions={RESULT_OPTIONS}
        resultLabel="Result"
      />
      {shown.length === 0 && (
        <p className="kesta-card-sm text-center text-body-sm text-kesta-text-muted" role="status">
          {NO_MATCH_TEXT}
        </p>
      )}
      <ul className="space-y-2" data-testid="history-rows">
        {shown.map((row, i) => (
          <motion.li
            key={row.id}
            initial={{ opacity: 0, y: 4 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: Math.min(i, 20) * 0.03 }}
            data-testid="history-row"
            data-tweak={row.tweak_id}
            data-status={historyStatus(row)}
            data-undone={undone.has(row.id) || undefined}
          >
            <HistoryRowCard
              row={row}
              undone={undone.has(row.id)}
              expanded={expandedRecord === row.id}
              onToggle={() => setExpandedRecord((open) => (open === row.id ? null : row.id))}
              busy={isBusy(row.id)}
              onRollback={() => void rollback(row)}
            />
          </motion.li>
        ))}
      </ul>
      {counts && <OlderRowsNote shown={history.length} total={counts.total} busy={loadingOlder} onShowOlder={() => void showOlder()} />}
    </div>
  );
}

interface RowProps {
  row: HistoryRecord;
  undone: boolean;
  expanded: boolean;
  onToggle: () => void;
  busy: boolean;
  onRollback: () => void;
}

function HistoryRowCard({ row, undone, expanded, onToggle, busy, onRollback }: RowProps) {
  const status = historyStatus(row);
  const ok = status !== 'failed';
  // An applied or restored row can be rolled back once; after that it says so.
  const canRollback = isUndoable(row) && !undone;
  return (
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
              <span className="kesta-badge-info">{row.category}</span>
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
  );
}
