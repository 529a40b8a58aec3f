import { PRIVACY_ENTRIES, type PrivacySetting, type QuickAction } from '../Privacy.data';
import { Stat, type SettingRow } from './parts';

export default function OverviewTab({
  score,
  recommendedOn,
  recommendedCounted,
  recommendedAll,
  known,
  coverage,
  quickActions,
  isBusy,
  onQuickAction,
  recommendedShown,
  row,
}: OverviewTabProps) {
  const quickWhy = quickActions.filter((q) => q.blocked !== null);
  return (
    <div className="space-y-6">
      <div className="kesta-grid-4">
        <Stat label="Privacy Score" value={`${score}%`} note={`Of the ${recommendedCounted} recommended settings read here`} />
        <Stat
          label="Recommended Applied"
          value={`${recommendedOn}/${recommendedCounted}`}
          note={`${recommendedAll - recommendedCounted} of ${recommendedAll} recommended cannot be read here`}
        />
        <Stat label="Total Settings" value={String(known.length)} note={`Of ${PRIVACY_ENTRIES.length} listed`} />
        <Stat label="Requires Admin" value={String(known.filter((s) => s.requiresAdmin).length)} />
      </div>
      <p className="text-body-sm text-kesta-text-muted" data-testid="privacy-coverage">
        {coverage}; the score and counts cover only those.
      </p>
      <section className="kesta-card space-y-3" aria-label="Quick Actions">
        <h2 className="text-heading-md font-semibold">Quick Actions</h2>
        <div className="flex flex-wrap gap-2">
          {quickActions.map(({ action: a, blocked }) => (
            <button
              key={a.label}
              type="button"
              className={a.ghost ? 'kesta-btn-ghost' : 'kesta-btn-secondary'}
              disabled={blocked !== null || isBusy(a.label)}
              aria-busy={isBusy(a.label) || undefined}
              aria-description={blocked ?? undefined}
              title={blocked ?? undefined}
              data-quick-action={a.label}
              onClick={() => onQuickAction(a)}
            >
              {a.label}
            </button>
          ))}
        </div>
        {quickWhy.length > 0 && (
          <ul className="space-y-0.5 text-body-xs text-kesta-text-muted" data-testid="quick-why">
            {quickWhy.map(({ action: a, blocked }) => (
              <li key={a.label}>
                {a.label}: {blocked}
              </li>
            ))}
          </ul>
        )}
      </section>
      <section className="kesta-card space-y-3" aria-label="Recommended Settings">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <h2 className="text-heading-md font-semibold">Recommended Settings</h2>
          <label className="flex items-center gap-2 text-body-sm text-kesta-text-muted">
            <input type="checkbox" checked readOnly disabled className="accent-kesta-accent" />
            Show only recommended
          </label>
        </div>
        {recommendedShown.length === 0 ? (
          <p className="text-body-sm text-kesta-text-muted">No settings match the search.</p>
        ) : (
          <ul className="space-y-2">{recommendedShown.map((s) => row(s))}</ul>
        )}
      </section>
    </div>
  );
}

interface OverviewTabProps {
  score: number;
  recommendedOn: number;
  // Recommended settings read here, and listed in all.
  recommendedCounted: number;
  recommendedAll: number;
  known: PrivacySetting[];
  coverage: string;
  // Each quick action with why it cannot act, or null when it can.
  quickActions: { action: QuickAction; blocked: string | null }[];
  isBusy: (key: string) => boolean;
  onQuickAction: (action: QuickAction) => void;
  recommendedShown: PrivacySetting[];
  row: SettingRow;
}
