import { Database, Download, Eraser, Loader2, Sparkles } from 'lucide-react';
import { useLatestRead } from '../../api/useLatestRead';
import { useNotify } from '../../components/kit/notify';
import { useBusyIds } from '../../components/kit/useBusyIds';
import { tableRowCount } from '../../api/databaseExport';
import { askConfirm } from '../../lib/dialogs';
import { downloadJson } from '../../lib/download';
import { exportFileName } from '../../lib/format';
import { customProfiles } from '../../features/profiles/profiles';
import { clearOptimisationHistory, exportDatabase, vacuumDatabase } from '../../features/database/databaseCommands';
import { CLEAR_HISTORY_QUESTION } from '../SettingsPage.data';
import { SettingsSection } from './SettingsSection';

// What the database holds, counted from its export each time the section
// is shown and after each change made here. Of the stored profiles only
// the user's own are counted, by the rule the Profiles page lists them by:
// the rows kept for Quillbright's own use are never shown there.
const COUNTED: readonly { table: string; label: string; count?: (rows: unknown) => number }[] = [
  { table: 'optimisation_history', label: 'History records' },
  { table: 'restore_points', label: 'Restore points' },
  { table: 'optimisation_profiles', label: 'Custom profiles', count: (rows) => customProfiles(rows).length },
];

type Counts = Record<string, number | null> | 'reading' | 'failed';

export default function DatabaseSection() {
  const notify = useNotify();
  const { isBusy, run } = useBusyIds();
  const countsRead = useLatestRead(
    async () => {
      const exported = await exportDatabase();
      return Object.fromEntries(
        COUNTED.map((c) => {
          const all = tableRowCount(exported, c.table);
          const rows = (exported as Record<string, unknown>)[c.table];
          return [c.table, all === null || !c.count ? all : c.count(rows)];
        }),
      );
    },
    null as Record<string, number | null> | null,
  );
  const counts: Counts = countsRead.error !== null ? 'failed' : countsRead.value ?? 'reading';
  const readCounts = countsRead.reload;

  const vacuum = () =>
    run('vacuum', async () => {
      try {
        await vacuumDatabase();
        notify.success('Database Vacuumed', 'SQLite database has been optimized and reclaimed space.');
      } catch (err) {
        notify.failed('Vacuum Failed', err);
      }
    });

  const exportAll = () =>
    run('export', async () => {
      try {
        const exported = await exportDatabase();
        const fileName = exportFileName('backup');
        if (downloadJson(fileName, exported)) notify.success('Export Complete', `${fileName} was offered as a download.`);
        else notify.error('Export Failed', 'The backup could not be offered as a download.');
      } catch (err) {
        notify.failed('Export Failed', err);
      }
    });

  const clearHistory = () =>
    run('clear', async () => {
      if (!(await askConfirm(CLEAR_HISTORY_QUESTION))) return;
      try {
        const removed = await clearOptimisationHistory();
        notify.success('History Cleared', `Removed ${removed} history records.`);
        await readCounts();
      } catch (err) {
        notify.failed('Clear Failed', err);
      }
    });

  const shownCount = (table: string) => {
    if (counts === 'reading') return '…';
    if (counts === 'failed') return 'Not available';
    const n = counts[table];
    return n === null || n === undefined ? 'Not available' : String(n);
  };

  const busyIcon = (id: string, Icon: typeof Database) =>
    isBusy(id) ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Icon className="h-4 w-4" aria-hidden />;

  return (
    <SettingsSection icon={Database} title="Database & Storage">
      <div className="kesta-grid-3">
        {COUNTED.map((c) => (
          <div key={c.table} className="rounded-xl border bg-kesta-bg/40 p-4 text-center" data-testid={`db-count-${c.table}`}>
            <p className="text-heading-lg font-bold tabular-nums">{shownCount(c.table)}</p>
            <p className="text-body-sm text-kesta-text-muted">{c.label}</p>
          </div>
        ))}
      </div>
      <div className="flex flex-wrap gap-2">
        <button type="button" className="kesta-btn-secondary" disabled={isBusy('vacuum')} onClick={() => void vacuum()}>
          {busyIcon('vacuum', Sparkles)}
          Vacuum Database
        </button>
        <button type="button" className="kesta-btn-secondary" disabled={isBusy('export')} onClick={() => void exportAll()}>
          {busyIcon('export', Download)}
          Export All Data
        </button>
        <button type="button" className="kesta-btn-danger" disabled={isBusy('clear')} onClick={() => void clearHistory()}>
          {busyIcon('clear', Eraser)}
          Clear All History
        </button>
      </div>
    </SettingsSection>
  );
}
