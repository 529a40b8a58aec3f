import clsx from 'clsx';
import { Clock, Copy, Shield } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import HistoryFilters from '../features/history/HistoryFilters';
import HistoryRow from '../features/history/HistoryRow';
import { useHistoryPages } from '../features/history/useHistoryPages';
import {
  HISTORY_UNREADABLE_TITLE,
  historyCategories,
  matchesResult,
  type HistoryResultFilter,
} from '../features/history/historyRows';
import OlderRowsNote from '../features/history/OlderRowsNote';
import RetryCard from '../components/kit/RetryCard';
import Spinner from '../components/ui/Spinner';
import { useNotify } from '../components/kit/notify';
import EmptyState from '../components/ui/EmptyState';
import PageHeader from '../components/ui/PageHeader';
import { matchesQuery } from '../components/ui/TextFilter';
import { copyText } from '../lib/copy';
import type { HistoryCounts, OptimisationRecord } from '../api/types';
import RefreshButton from '../components/kit/RefreshButton';
import {
  COLUMNS,
  NO_RECORDS_TEXT,
  NO_RECORDS_TITLE,
  STATUS_OPTIONS,
  TRANSPARENCY_TEXT,
  HISTORY_SUBTITLE,
  TRANSPARENCY_TITLE,
} from './OptimisationHistory.data';

function Counter({ label, value, tone }: { label: string; value: number; tone?: string }) {
  return (
    <div className="kesta-stat-card" data-testid={`counter-${label}`}>
      <p className="text-body-sm text-kesta-text-muted">{label}</p>
      <p className={clsx('mt-1 text-display-sm font-bold tabular-nums', tone)}>{value}</p>
    </div>
  );
}

export default function OptimisationHistory() {
  const notify = useNotify();
  // Told on the first read too: a page that cannot show the history says why.
  const history = useHistoryPages((text) => notify.failed('Refresh Failed', text));
  const { rows: records, counts, error: readError, loading: refreshing, loadingOlder, reload, showOlder } = history;
  // "now" for the relative times, moved on each minute so they do not go stale.
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(timer);
  }, []);

  const load = useCallback(
    async (announce: boolean) => {
      const read = await reload();
      // Null when the read failed (its notice is told) or a newer one took over.
      if (read === null) return;
      setNow(Date.now());
      if (announce) notify.info('History Refreshed', `${read.rows.length} records loaded`);
    },
    [notify, reload],
  );

  const exportJson = async () => {
    if (await copyText(JSON.stringify(records, null, 2))) {
      // Only the rows loaded are copied: say so while older ones are not.
      const total = counts?.total ?? records.length;
      notify.success(
        'Exported',
        records.length < total
          ? `The newest ${records.length} of ${total} changes copied to clipboard as JSON; show older rows to copy them too`
          : 'History copied to clipboard as JSON',
      );
    } else {
      notify.error('Export Failed', 'The clipboard did not accept the history.');
    }
  };

  return (
    <div className="space-y-6">
      <PageHeader
        title="History"
        subtitle={HISTORY_SUBTITLE}
        actions={
          <>
            <button type="button" className="kesta-btn-secondary" disabled={records.length === 0} onClick={() => void exportJson()}>
              <Copy className="h-4 w-4" aria-hidden />
              Export JSON
            </button>
            <RefreshButton onRefresh={() => load(true)} busy={refreshing} />
          </>
        }
      />

      {counts === null ? (
        // Nothing read yet: the first read, or a failed one with no rows to keep.
        readError === null ? (
          <Spinner label="Reading the history" />
        ) : (
          <RetryCard heading={HISTORY_UNREADABLE_TITLE} message={readError} onRetry={() => void load(false)} />
        )
      ) : (
        <HistoryTable
          records={records}
          counts={counts}
          now={now}
          loadingOlder={loadingOlder}
          onShowOlder={() => void showOlder()}
        />
      )}
    </div>
  );
}

function HistoryTable({
  records,
  counts,
  now,
  loadingOlder,
  onShowOlder,
}: {
  records: OptimisationRecord[];
  counts: HistoryCounts;
  now: number;
  loadingOlder: boolean;
  onShowOlder: () => void;
}) {
  const [searchQuery, setSearchQuery] = useState('');
  const [categoryFilter, setCategoryFilter] = useState('all');
  const [statusFilter, setStatusFilter] = useState<HistoryResultFilter>('all');
  const categories = useMemo(() => historyCategories(records), [records]);
  const shown = useMemo(
    () =>
      records.filter(
        (r) =>
          matchesQuery(searchQuery, r.name, r.tweak_id ?? '') &&
          (categoryFilter === 'all' || r.category === categoryFilter) &&
          matchesResult(r, statusFilter),
      ),
    [records, searchQuery, categoryFilter, statusFilter],
  );

  return (
    <>
      <div className="grid grid-cols-2 gap-4 md:grid-cols-3 xl:grid-cols-5">
        <Counter label="Total Changes" value={counts.total} />
        <Counter label="Successful" value={counts.successful} tone="text-kesta-success" />
        <Counter label="Failed" value={counts.failed} tone="text-kesta-error" />
        <Counter label="Rolled Back" value={counts.rolledBack} tone="text-kesta-warning" />
        <Counter label="Restored" value={counts.restored} tone="text-kesta-info" />
      </div>

      <HistoryFilters
        query={searchQuery}
        onQuery={setSearchQuery}
        searchPlaceholder="Search history..."
        searchLabel="Search history"
        categories={categories}
        category={categoryFilter}
        onCategory={setCategoryFilter}
        result={statusFilter}
        onResult={setStatusFilter}
        resultOptions={STATUS_OPTIONS}
        resultLabel="Status"
      />

      <div className="kesta-panel overflow-x-auto">
        <table className="kesta-table kesta-table-snug">
          <thead>
            <tr>
              {COLUMNS.map((c) => (
                <th key={c} scope="col" className="whitespace-nowrap tracking-widest">
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {shown.map((r, i) => (
              <HistoryRow key={r.id} layout="table" row={r} index={i} now={now} />
            ))}
          </tbody>
        </table>
        {shown.length === 0 && <EmptyState icon={Clock} title={NO_RECORDS_TITLE} description={NO_RECORDS_TEXT} />}
      </div>

      <OlderRowsNote shown={records.length} total={counts.total} busy={loadingOlder} onShowOlder={onShowOlder} />

      {records.length > 0 && (
        <div className="kesta-card flex items-start gap-4" data-testid="transparency">
          <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-kesta-success/10 text-kesta-success">
            <Shield className="h-5 w-5" aria-hidden />
          </span>
          <div>
            <h2 className="text-heading-sm font-semibold">{TRANSPARENCY_TITLE}</h2>
            <p className="mt-1 text-body-sm text-kesta-text-muted">{TRANSPARENCY_TEXT}</p>
          </div>
        </div>
      )}
    </>
  );
}
