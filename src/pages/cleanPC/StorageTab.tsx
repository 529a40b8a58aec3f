import clsx from 'clsx';
import { HardDrive } from 'lucide-react';
import type { StorageInfo } from '../../api/types';
import EmptyState from '../../components/ui/EmptyState';
import { percentOf } from '../../lib/percent';
import { sizeText } from '../../lib/sizeText';
import { toneBg, usageTone } from '../../lib/usage';
import { useSnapshotStore, type SnapshotState } from '../../store/snapshotStore';

const noDrives: StorageInfo[] = [];
const selectDrives = (s: SnapshotState) =>
  Array.isArray(s.systemInfo?.storage) ? s.systemInfo.storage : noDrives;

export default function StorageTab() {
  const drives = useSnapshotStore(selectDrives);
  return (
    <section className="kesta-card" aria-label="Storage Analyser">
      <h2 className="text-heading-md font-semibold">Storage Analyser</h2>
      <p className="mb-4 text-body-sm text-kesta-text-muted">Live drive usage from Windows</p>
      {drives.length === 0 ? (
        <EmptyState
          icon={HardDrive}
          title="No Drives Detected"
          description="Drive information will appear once system data loads."
        />
      ) : (
        <div className="space-y-4">
          {drives.map((drive, i) => {
            const p = Math.round(percentOf(drive.used, drive.total));
            return (
              <div key={`${drive.name}-${i}`} className="rounded-xl border bg-kesta-bg/40 p-4" data-testid="drive">
                <div className="mb-2 flex flex-wrap items-center gap-3">
                  <HardDrive className="h-5 w-5 text-kesta-accent" aria-hidden />
                  <span className="break-all font-semibold">{drive.name}</span>
                  <span className="kesta-badge-dim">{drive.type}</span>
                  <span className="ml-auto text-body-sm text-kesta-text-muted">
                    {sizeText(drive.used)} used of {sizeText(drive.total)}
                  </span>
                </div>
                <div className="kesta-progress" role="progressbar" aria-label={`${drive.name} usage`} aria-valuenow={p}>
                  <div className={clsx('h-full rounded-full', toneBg[usageTone(p)])} style={{ width: `${Math.min(p, 100)}%` }} />
                </div>
                <div className="mt-1 flex justify-between text-xs text-kesta-text-muted">
                  <span>{p}% used</span>
                  <span>{sizeText(drive.available)} free</span>
                </div>
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}
