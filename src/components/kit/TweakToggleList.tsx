import { Key, RotateCcw, type LucideIcon } from 'lucide-react';
import clsx from 'clsx';
import { useAppStore } from '../../store/appStore';
import RiskBadge from '../ui/RiskBadge';
import Spinner from '../ui/Spinner';
import { useNotify } from './notify';
import { useBusyIds } from './useBusyIds';
import { useTweakStatuses } from './useTweakStatuses';
import { appliedAfter, useTweakSwitching } from './tweakSwitching';

export interface ToggleRow {
  id: string;
  name: string;
  description: string;
  requiresAdmin?: boolean;
  requiresRestart?: boolean;
  category?: string;
  risk?: string;
}

interface TweakToggleListProps {
  title: string;
  rows: readonly ToggleRow[];
  // A tile drawn before each row's name.
  icon?: LucideIcon;
  // Small buttons and the category and risk badges.
  compact?: boolean;
}

// A card of tweaks with their live status, each with one Apply or Revert
// button. Statuses are read when the list is shown; a failed read counts
// as not applied.
export default function TweakToggleList({ title, rows, icon: Icon, compact }: TweakToggleListProps) {
  const ids = rows.map((r) => r.id);
  const { loading, statuses, applied, setApplied } = useTweakStatuses(ids);
  const isAdmin = useAppStore((s) => s.isAdmin);
  const switchTweak = useTweakSwitching();
  const notify = useNotify();
  const { isBusy, run } = useBusyIds();

  if (loading) return <Spinner label={`Reading ${title}`} />;

  const appliedCount = rows.filter((r) => applied[r.id]).length;

  const toggle = (row: ToggleRow) =>
    run(row.id, async () => {
      const on = !applied[row.id];
      const result = await switchTweak(row.id, on);
      if (result.ok) {
        setApplied(row.id, appliedAfter(statuses[row.id], result.newValue, on), result.newValue);
        notify.success(on ? 'Applied' : 'Reverted', row.name);
      } else {
        notify.error('Failed', result.message);
      }
    });

  return (
    <section className="kesta-card" aria-label={title}>
      <div className="mb-4 flex items-center justify-between gap-4">
        <h2 className="text-heading-md font-semibold">{title}</h2>
        <span className="text-body-sm text-kesta-text-muted" data-testid="applied-count">
          {appliedCount} of {rows.length} applied
        </span>
      </div>
      <ul className="space-y-2">
        {rows.map((row) => {
          const isApplied = applied[row.id] === true;
          const blocked = !isAdmin && row.requiresAdmin === true;
          return (
            <li
              key={row.id}
              className="flex items-center gap-4 rounded-xl border bg-kesta-bg/40 p-3"
              data-testid={`tweak-row-${row.id}`}
              data-applied={isApplied}
            >
              {Icon && (
                <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-kesta-accent/10">
                  <Icon className="h-4 w-4 text-kesta-accent" aria-hidden />
                </span>
              )}
              <div className="min-w-0 flex-1">
                <div className="flex flex-wrap items-center gap-2">
                  <span className="font-medium">{row.name}</span>
                  {compact && row.category && <span className="kesta-badge-info">{row.category}</span>}
                  {compact && row.risk && <RiskBadge risk={row.risk} />}
                  {row.requiresAdmin && (
                    <span className="kesta-badge-warning gap-1">
                      <Key className="h-3 w-3" aria-hidden />
                      Admin
                    </span>
                  )}
                  {row.requiresRestart && (
                    <span className="kesta-badge-info gap-1">
                      <RotateCcw className="h-3 w-3" aria-hidden />
                      Restart
                    </span>
                  )}
                </div>
                <p className="mt-0.5 text-body-sm text-kesta-text-muted">{row.description}</p>
              </div>
              <button
                type="button"
                className={clsx(isApplied ? 'kesta-btn-secondary' : 'kesta-btn-primary', compact && 'kesta-btn-sm')}
                disabled={blocked || isBusy(row.id)}
                onClick={() => void toggle(row)}
                aria-label={`${isApplied ? 'Revert' : 'Apply'} ${row.name}`}
              >
                {isApplied ? 'Revert' : 'Apply'}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
