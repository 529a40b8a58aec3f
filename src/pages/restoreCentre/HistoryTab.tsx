import { Clock } from 'lucide-react';
import { useMemo, useState } from 'react';
import HistoryFilters from '../../features/history/HistoryFilters';
import HistoryRow from '../../features/history/HistoryRow';
import { HISTORY_UNREADABLE_TITLE, historyCategories, undoneApplyIds, type HistoryResultFilter } from '../../features/history/historyRows';
import OlderRowsNote from '../../features/history/OlderRowsNote';
import RetryCard from '../../components/kit/RetryCard';
import EmptyState from '../../components/ui/EmptyState';
import Spinner from '../../components/ui/Spinner';
import { NO_HISTORY_TEXT, NO_HISTORY_TITLE, NO_MATCH_TEXT, RESULT_OPTIONS } from '../../features/history/restoreCentre.data';
import { filterHistory } from '../../features/history/restoreCentre';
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
          <HistoryRow
            key={row.id}
            layout="card"
            row={row}
            index={i}
            undone={undone.has(row.id)}
            expanded={expandedRecord === row.id}
            onToggle={() => setExpandedRecord((open) => (open === row.id ? null : row.id))}
            busy={isBusy(row.id)}
            onRollback={() => void rollback(row)}
          />
        ))}
      </ul>
      {counts && <OlderRowsNote shown={history.length} total={counts.total} busy={loadingOlder} onShowOlder={() => void showOlder()} />}
    </div>
  );
}
