import { useCallback, useMemo } from 'react';
import { api } from '../../api/client';
import { restorePointsOf } from '../../api/databaseExport';
import { useLatestRead } from '../../api/useLatestRead';
import type { HistoryCounts, RestorePointRow } from '../../api/types';
import { useNotify } from '../../components/kit/notify';
import { useBusy, useBusyIds } from '../../components/kit/useBusyIds';
import { loadTweaks } from '../tweaks/tweakStore';
import { askConfirm, askText } from '../../lib/dialogs';
import { restoreTweak } from '../tweaks/tweakCalls';
import { refreshSystemInfo } from '../../store/snapshotStore';
import { toHistoryRecord, type HistoryRecord } from './restoreCentre';
import { useHistoryPages } from './useHistoryPages';
import { RESTORE_POINT_NAME_NEEDED, RESTORE_POINT_PROMPT, WINDOWS_POINT_CREATED, restoreFromPointQuestion, rollbackQuestion } from './restoreCentre.data';

async function readRestorePoints(): Promise<RestorePointRow[]> {
  return restorePointsOf(await api.exportDatabase());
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
      if (!(await askConfirm(rollbackQuestion(row.name, row.previous_value)))) return;
      // Back to the exact value this row found, not to the Windows default.
      const reply = await restoreTweak(row.tweak_id, { historyId: row.id });
      if (reply.success === true) notify.success('Rolled Back', reply.message || `"${row.name}" was rolled back to its earlier value.`);
      else notify.error('Rollback Failed', reply.message || 'The tweak could not be reverted.');
      // A refused rollback is recorded as a failed row: the list shows it.
      await Promise.all([load(), loadTweaks()]);
    });

  const restorePoint = (point: RestorePointRow) =>
    run(`point:${point.id}`, async () => {
      if (!(await askConfirm(restoreFromPointQuestion(point.name)))) return;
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
