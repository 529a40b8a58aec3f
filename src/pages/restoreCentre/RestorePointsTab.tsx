import { Database, Loader2, RotateCcw } from 'lucide-react';
import type { ReactNode } from 'react';
import { snapshotSize } from '../../api/databaseExport';
import EmptyState from '../../components/ui/EmptyState';
import Spinner from '../../components/ui/Spinner';
import { localDateTime } from '../../lib/time';
import { NO_POINTS_TEXT, NO_POINTS_TITLE, RESTORE_POINTS_HOLD } from '../../features/history/restoreCentre.data';
import { restorePointLine } from '../../features/history/restoreCentre';
import type { RestoreCentreState } from '../../features/history/useRestoreCentre';

export default function RestorePointsTab({ centre, createButton }: { centre: RestoreCentreState; createButton: ReactNode }) {
  const { loaded, restorePoints, isBusy, restorePoint } = centre;
  return (
    <section className="kesta-card space-y-4" aria-label="Restore points">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h2 className="text-heading-md font-semibold">Quillbright Restore Points</h2>
          <p className="text-body-sm text-kesta-text-muted" data-testid="restore-points-hold">
            {RESTORE_POINTS_HOLD}
          </p>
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
            const busy = isBusy(`point:${point.id}`);
            return (
              <li key={point.id} className="flex flex-wrap items-center gap-3 rounded-xl border bg-kesta-bg/40 p-3" data-testid="restore-point">
                <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-kesta-accent/10 text-kesta-accent">
                  <Database className="h-4 w-4" aria-hidden />
                </span>
                <div className="min-w-0 flex-1">
                  <p className="break-all font-medium" title={point.name} data-testid="restore-point-name">
                    {point.name}
                  </p>
                  <p className="text-xs text-kesta-text-dim" data-testid="restore-point-line">
                    {localDateTime(point.created_at)} • {restorePointLine(snapshotSize(point.tweak_snapshot))}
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
  );
}
