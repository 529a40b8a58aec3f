import clsx from 'clsx';
import { motion } from 'framer-motion';
import { AlertTriangle, CheckCircle, Clock, Database, Loader2, Plus, RefreshCw, RotateCcw } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useLatestRequest } from '../api/latestRequest';
import HistoryFilters from '../components/kit/HistoryFilters';
import HistoryStatusBadge from '../components/kit/HistoryStatusBadge';
import {
  historyCategories,
  historyRowsOf,
  historyStatus,
  matchesResult,
  type HistoryResultFilter,
} from '../components/kit/historyRows';
import { useNotify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import EmptyState from '../components/ui/EmptyState';
import ExpandableCard from '../components/ui/ExpandableCard';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Tabs from '../components/ui/Tabs';
import { matchesQuery } from '../components/ui/TextFilter';
import ValueBox from '../components/ui/ValueBox';
import { errorText } from '../lib/bridge';
import { restorePointsOf, snapshotSize } from '../api/databaseExport';
import type { RestorePointRow } from '../api/types';
import { askConfirm, askText } from '../lib/dialogs';
import type { OptimisationRecord } from '../api/types';
import { localDateTime } from '../lib/time';
import { useQuillbright } from '../store/QuillbrightContext';
import { api } from '../api/client';
import {
  NO_HISTORY_TEXT,
  NO_HISTORY_TITLE,
  NO_POINTS_TEXT,
  NO_POINTS_TITLE,
  RESTORE_POINT_PROMPT,
  RESULT_OPTIONS,
  WINDOWS_POINT_CREATED,
  restoreFromPointQuestion,
  rollbackQuestion,
} from './RestoreCentre.data';

type TabId = 'history' | 'restore-points';

// The page reads the rows with empty text where the database holds null.
export interface HistoryRecord extends Omit<OptimisationRecord, 'previous_value' | 'new_value' | 'error_message'> {
  previous_value: string;
  new_value: string;
  error_message: string;
}

const asText = (v: unknown): string => (v === null || v === undefined ? '' : String(v));

function toHistoryRecord(row: OptimisationRecord): HistoryRecord {
  return {
    ...row,
    previous_value: asText(row.previous_value),
    new_value: asText(row.new_value),
    error_message: asText(row.error_message),
  };
}

export default function RestoreCentre() {
  const { getOptimisationHistory, createRestorePoint, restoreTweak, restoreFromPoint } = useQuillbright();
  const notify = useNotify();
  const { isBusy, run } = useBusyIds();

  const [history, setHistory] = useState<HistoryRecord[]>([]);
  const [restorePoints, setRestorePoints] = useState<RestorePointRow[]>([]);
  const [loading, setLoading] = useState(true);
  const [loaded, setLoaded] = useState(false);
  const [activeTab, setActiveTab] = useState<TabId>('history');
  const [searchQuery, setSearchQuery] = useState('');
  const [filterCategory, setFilterCategory] = useState('all');
  const [filterResult, setFilterResult] = useState<HistoryResultFilter>('all');
  const [expandedRecord, setExpandedRecord] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  // Loads can overlap (a refresh while the one after a rollback runs); only
  // the newest may write.
  const requests = useLatestRequest();
  // Creating is blocked at once, before the disabled button is drawn.
  const creatingNow = useRef(false);

  const load = useCallback(async () => {
    const request = requests.begin();
    setLoading(true);
    const [rows, points] = await Promise.allSettled([getOptimisationHistory(), api.exportDatabase()]);
    if (!request.isCurrent()) return;
    if (rows.status === 'fulfilled') setHistory(historyRowsOf(rows.value).map(toHistoryRecord));
    else notify.error('Failed to load history', errorText(rows.reason));
    if (points.status === 'fulfilled') setRestorePoints(restorePointsOf(points.value));
    else notify.error('Failed to load restore points', errorText(points.reason));
    setLoading(false);
    setLoaded(true);
  }, [getOptimisationHistory, notify]);

  useEffect(() => {
    void load();
  }, [load]);

  const createPoint = async () => {
    if (creatingNow.current) return;
    creatingNow.current = true;
    setCreating(true);
    try {
      const name = await askText(RESTORE_POINT_PROMPT);
      if (name === null || name.trim() === '') return;
      try {
        const reply = await createRestorePoint(name);
        if (reply?.success !== true) {
          notify.error('Failed to Create', reply?.message || 'Could not create restore point');
          return;
        }
        if (reply.message === WINDOWS_POINT_CREATED) notify.success('Restore Point Created', reply.message);
        else notify.warning('Windows Restore Point Not Created', reply.message || `"${name}" was saved as a snapshot only`);
        await load();
      } catch (err) {
        notify.error('Error', errorText(err) || 'Failed to create restore point');
      }
    } finally {
      creatingNow.current = false;
      setCreating(false);
    }
  };

  const rollback = (row: HistoryRecord) =>
    run(row.id, async () => {
      if (!(await askConfirm(rollbackQuestion(row.name)))) return;
      try {
        const reply = await restoreTweak(row.tweak_id);
        if (reply?.success === true) {
          notify.success('Rolled Back', reply.message || `"${row.name}" was restored to its Windows default.`);
          await load();
        } else {
          notify.error('Rollback Failed', reply?.message || 'The tweak could not be reverted.');
        }
      } catch (err) {
        notify.error('Rollback Failed', errorText(err));
      }
    });

  const restorePoint = (point: RestorePointRow) =>
    run(`point:${point.id}`, async () => {
      if (!(await askConfirm(restoreFromPointQuestion(point.name)))) return;
      try {
        const reply = await restoreFromPoint(point.id);
        if (reply?.success === true) notify.success('Restore Point Applied', reply.message);
        else notify.warning('Restore Incomplete', reply?.message || 'Some tweaks could not be restored.');
      } catch (err) {
        notify.error('Restore Failed', errorText(err));
      }
    });

  const categories = useMemo(() => historyCategories(history), [history]);
  const shown = useMemo(
    () =>
      history.filter(
        (r) =>
          matchesQuery(searchQuery, r.name, r.category) &&
          (filterCategory === 'all' || r.category === filterCategory) &&
          matchesResult(r, filterResult),
      ),
    [history, searchQuery, filterCategory, filterResult],
  );

  const createButton = (
    <button type="button" className="kesta-btn-primary" disabled={creating} onClick={() => void createPoint()}>
      {creating ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Plus className="h-4 w-4" aria-hidden />}
      Create Restore Point
    </button>
  );

  return (
    <div className="space-y-6">
      <PageHeader
        title="Restore Centre"
        subtitle="View history, create restore points, and rollback changes"
        actions={
          <>
            {createButton}
            <button type="button" className="kesta-btn-secondary" disabled={loading} onClick={() => void load()}>
              <RefreshCw className={clsx('h-4 w-4', loading && 'animate-spin')} aria-hidden />
              Refresh
            </button>
          </>
        }
      />

      <Tabs<TabId>
        label="Restore Centre sections"
        active={activeTab}
        onChange={setActiveTab}
        tabs={[
          { id: 'history', label: `History (${history.length})` },
          { id: 'restore-points', label: `Restore Points (${restorePoints.length})` },
        ]}
      />

      {activeTab === 'history' && (
        <section aria-label="History">
          {!loaded ? (
            <Spinner label="Loading history" className="h-64" />
          ) : history.length === 0 ? (
            <div className="kesta-card">
              <EmptyState icon={Clock} title={NO_HISTORY_TITLE} description={NO_HISTORY_TEXT} />
            </div>
          ) : (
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
              <ul className="space-y-2" data-testid="history-rows">
                {shown.map((row, i) => {
                  const ok = row.success === 1;
                  const canRollback = historyStatus(row) === 'success';
                  return (
                    <motion.li
                      key={row.id}
                      initial={{ opacity: 0, y: 4 }}
                      animate={{ opacity: 1, y: 0 }}
                      transition={{ delay: Math.min(i, 20) * 0.03 }}
                      data-testid="history-row"
                      data-tweak={row.tweak_id}
                      data-status={historyStatus(row)}
                    >
                      <ExpandableCard
                        expanded={expandedRecord === row.id}
                        onToggle={() => setExpandedRecord((open) => (open === row.id ? null : row.id))}
                        toggleLabel={`${row.name} details`}
                        header={
                          <div className="flex items-start gap-3">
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
                                <span className="font-medium">{row.name}</span>
                                <span className="kesta-badge-info">{row.category}</span>
                                <HistoryStatusBadge row={row} />
                              </div>
                              <p className="mt-0.5 text-xs text-kesta-text-dim">
                                {localDateTime(row.timestamp)} • {row.tweak_id}
                              </p>
                            </div>
                          </div>
                        }
                        actions={
                          canRollback && (
                            <button
                              type="button"
                              className="kesta-btn-danger kesta-btn-sm"
                              disabled={isBusy(row.id)}
                              aria-label={`Rollback ${row.name}`}
                              onClick={() => void rollback(row)}
                            >
                              {isBusy(row.id) ? (
                                <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden />
                              ) : (
                                <RotateCcw className="h-3.5 w-3.5" aria-hidden />
                              )}
                              Rollback
                            </button>
                          )
                        }
                      >
                        <div className="grid grid-cols-1 gap-2 md:grid-cols-2">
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
                })}
              </ul>
            </div>
          )}
        </section>
      )}

      {activeTab === 'restore-points' && (
        <section className="kesta-card space-y-4" aria-label="Restore points">
          <div className="flex flex-wrap items-start justify-between gap-4">
            <div>
              <h2 className="text-heading-md font-semibold">System Restore Points</h2>
              <p className="text-body-sm text-kesta-text-muted">Windows System Restore points and Quillbright snapshots</p>
            </div>
            {createButton}
          </div>
          {!loaded ? (
            <Spinner label="Loading restore points" />
          ) : restorePoints.length === 0 ? (
            <EmptyState icon={Database} title={NO_POINTS_TITLE} description={NO_POINTS_TEXT} />
          ) : (
            <ul className="space-y-2" data-testid="restore-points">
              {restorePoints.map((point) => {
                const size = snapshotSize(point.tweak_snapshot);
                const busy = isBusy(`point:${point.id}`);
                return (
                  <li
                    key={point.id}
                    className="flex flex-wrap items-center gap-3 rounded-xl border bg-kesta-bg/40 p-3"
                    data-testid="restore-point"
                  >
                    <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-kesta-accent/10 text-kesta-accent">
                      <Database className="h-4 w-4" aria-hidden />
                    </span>
                    <div className="min-w-0 flex-1">
                      <p className="break-words font-medium" data-testid="restore-point-name">
                        {point.name}
                      </p>
                      <p className="text-xs text-kesta-text-dim">
                        {localDateTime(point.created_at)}
                        {point.description ? ` • ${point.description}` : ''}
                        {size !== null ? ` • ${size} tweak values` : ''}
                      </p>
                    </div>
                    <button
                      type="button"
                      className="kesta-btn-secondary kesta-btn-sm"
                      disabled={busy}
                      aria-label={`Restore ${point.name}`}
                      onClick={() => void restorePoint(point)}
                    >
                      {busy ? <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden /> : <RotateCcw className="h-3.5 w-3.5" aria-hidden />}
                      Restore
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
        </section>
      )}
    </div>
  );
}
