import { useCallback, useMemo } from 'react';
import { api } from '../../api/client';
import { restorePointsOf, snapshotItems } from '../../api/databaseExport';
import { useLatestRead } from '../../api/useLatestRead';
import type { HistoryCounts, OptimisationRecord, RestorePointRow } from '../../api/types';
import { useNotify } from '../../components/kit/notify';
import { useBusy, useBusyIds } from '../../components/kit/useBusyIds';
import { loadTweaks, useTweakStore, wasAlreadyAtTarget } from '../tweaks/tweakStore';
import { askConfirm, askText } from '../../lib/dialogs';
import { localDateTime } from '../../lib/time';
import { confirmRiskyChanges } from '../tweaks/riskQuestion';
import { restoreTweak } from '../tweaks/tweakCalls';
import { keepPointRestore } from '../tweaks/runRecord';
import { refreshSystemInfo } from '../../store/snapshotStore';
import { useAppStore } from '../../store/appStore';
import { appliedByPoint, appliedByRollback, toHistoryRecord, type HistoryRecord } from './restoreCentre';
import { historyRowsOf, historyStatus, laterChangeOf, undoneApplyIds } from './historyRows';
import { useHistoryPages } from './useHistoryPages';
import {
  ALREADY_AT_EARLIER_VALUE_TITLE,
  ALREADY_ROLLED_BACK,
  LATER_KIND,
  RESTORE_POINT_NAME_NEEDED,
  RESTORE_POINT_PROMPT,
  TWEAKS_UNREAD_TEXT,
  WINDOWS_POINT_CREATED,
  laterChangeLine,
  restoreFromPointQuestion,
  rollbackQuestion,
} from './restoreCentre.data';

async function readRestorePoints(): Promise<RestorePointRow[]> {
  return restorePointsOf(await api.exportDatabase());
}

// The newest rows as they stand now, for a rollback asked from a list that
// may be old (another window, the command-line tool); null when unreadable.
async function newestRowsNow(): Promise<OptimisationRecord[] | null> {
  try {
    return historyRowsOf(await api.getOptimisationHistory());
  } catch {
    return null;
  }
}

// The rollback question, with what the value reads now when a later change
// moved it: the rollback overwrites that change too.
function rollbackQuestionNow(row: HistoryRecord, rows: readonly OptimisationRecord[] | null, now: string | null): string {
  const asked = rollbackQuestion(row.name, row.previous_value);
  const later = rows === null && now === null ? null : laterChangeOf(row, (rows ?? []).map(toHistoryRecord), now);
  if (later === null) return asked;
  const by =
    rows === null
      ? 'unread'
      : later.by === null
        ? 'outside'
        : {
            kind: LATER_KIND[historyStatus(later.by)],
            at: localDateTime(later.by.timestamp),
            previous: later.by.previous_value,
            next: later.by.new_value,
          };
  return `${asked}\n\n${laterChangeLine(row.previous_value, later.now, by)}`;
}

export interface RestoreCentreState {
  history: HistoryRecord[];
  // Counters of the whole history; `history` holds its newest pages.
  counts: HistoryCounts | null;
  loadingOlder: boolean;
  showOlder: () => Promise<void>;
  restorePoints: RestorePointRow[];
  loading: boolean;
  loaded: boolean;
  // Why the last history read failed; null after a good one.
  historyError: string | null;
  creating: boolean;
  load: () => Promise<void>;
  createPoint: () => Promise<void>;
  rollback: (row: HistoryRecord) => Promise<void>;
  restorePoint: (point: RestorePointRow) => Promise<void>;
  isBusy: (id: string) => boolean;
}

export function useRestoreCentre(): RestoreCentreState {
  const notify = useNotify();
  const { isBusy, run } = useBusyIds();
  const creation = useBusy();
  const pages = useHistoryPages((text) => notify.failed('Failed to load history', text));
  const history = useMemo(() => pages.rows.map(toHistoryRecord), [pages.rows]);
  const points = useLatestRead<RestorePointRow[]>(readRestorePoints, [], {
    onError: (text) => notify.failed('Failed to load restore points', text),
  });
  const { reload: reloadHistory } = pages;
  const { reload: reloadPoints } = points;

  // Reads the history and the restore points again, each newest answer
  // winning on its own.
  const load = useCallback(async () => {
    await Promise.all([reloadHistory(), reloadPoints()]);
  }, [reloadHistory, reloadPoints]);

  const createPoint = () =>
    creation.run(async () => {
      const name = await askText(RESTORE_POINT_PROMPT);
      if (name === null) return;
      if (name.trim() === '') {
        notify.warning(RESTORE_POINT_NAME_NEEDED.title, RESTORE_POINT_NAME_NEEDED.message);
        return;
      }
      try {
        const reply = await api.createRestorePoint(name);
        if (reply?.success !== true) {
          notify.error('Failed to Create', reply?.message || 'Could not create restore point');
          return;
        }
        if (reply.message === WINDOWS_POINT_CREATED) notify.success('Restore Point Created', reply.message);
        else notify.warning('Windows Restore Point Not Created', reply.message || `"${name}" was saved as a snapshot only`);
        await load();
      } catch (err) {
        notify.failed('Error', err, 'Failed to create restore point');
      }
    });

  const rollback = (row: HistoryRecord) =>
    run(row.id, async () => {
      // Read now, not when the list was drawn: the row may have been rolled
      // back, or its value changed, in another window or program since.
      const [rows] = await Promise.all([newestRowsNow(), loadTweaks()]);
      if (rows !== null && undoneApplyIds(rows).has(row.id)) {
        notify.info(ALREADY_ROLLED_BACK.title, ALREADY_ROLLED_BACK.message(row.name));
        await load();
        return;
      }
      const { catalogue, error } = useTweakStore.getState();
      if (error !== null) {
        notify.error('Rollback Failed', TWEAKS_UNREAD_TEXT(error));
        return;
      }
      const now = catalogue.get(row.tweak_id)?.current_value ?? null;
      if (!(await askConfirm(rollbackQuestionNow(row, rows, now)))) return;
      // Putting a high-risk tweak's applied value back is applying it.
      const risky = appliedByRollback(catalogue, row);
      if (risky && !(await confirmRiskyChanges([risky]))) return;
      // Back to the exact value this row found, not to the Windows default.
      const reply = await restoreTweak(row.tweak_id, { historyId: row.id });
      if (reply.success === true && wasAlreadyAtTarget(reply)) notify.info(ALREADY_AT_EARLIER_VALUE_TITLE, reply.message);
      else if (reply.success === true) notify.success('Rolled Back', reply.message || `"${row.name}" was rolled back to its earlier value.`);
      else notify.error('Rollback Failed', reply.message || 'The tweak could not be reverted.');
      // A refused rollback is recorded as a failed row: the list shows it.
      await Promise.all([load(), loadTweaks()]);
    });

  const restorePoint = (point: RestorePointRow) =>
    run(`point:${point.id}`, async () => {
      if (!(await askConfirm(restoreFromPointQuestion(point.name)))) return;
      // What it will write is judged by the values now: a high-risk tweak
      // whose applied value it puts back is asked about first.
      await loadTweaks();
      const { catalogue, error } = useTweakStore.getState();
      if (error !== null) {
        notify.error('Restore Failed', TWEAKS_UNREAD_TEXT(error));
        return;
      }
      const items = snapshotItems(point.tweak_snapshot);
      if (!(await confirmRiskyChanges(appliedByPoint(catalogue, items, useAppStore.getState().isAdmin)))) return;
      // Should the page go away before the answer, the page shown next
      // reads what the restore did (features/tweaks/unfinishedRuns.ts).
      const kept = await keepPointRestore(point, items);
      try {
        const reply = await api.restoreFromPoint(point.id);
        // The native run counts by the same rules as the pages' runs: one
        // that found every value as recorded changed nothing and says so.
        if (reply?.success === true) {
          if (reply.restored > 0) notify.success('Restore Point Applied', reply.message);
          else notify.info('Restore Point Unchanged', reply.message);
        } else notify.warning('Restore Incomplete', reply?.message || 'Some tweaks could not be restored.');
      } catch (err) {
        notify.failed('Restore Failed', err);
      } finally {
        kept.close();
      }
      // The values it put back are the machine's now, and each is a row.
      await Promise.all([load(), refreshSystemInfo(), loadTweaks()]);
    });

  return {
    history,
    counts: pages.counts,
    loadingOlder: pages.loadingOlder,
    showOlder: pages.showOlder,
    restorePoints: points.value,
    loading: pages.loading || points.loading,
    // Both were read once, good or failed.
    loaded: pages.read && points.read,
    historyError: pages.error,
    creating: creation.busy,
    load,
    createPoint,
    rollback,
    restorePoint,
    isBusy,
  };
}
