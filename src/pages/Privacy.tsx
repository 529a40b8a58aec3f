import { BarChart3, LayoutGrid, Settings, Shield, ShieldCheck } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { notify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import CatalogueFailure, { CATALOGUE_UNREAD_TITLE } from '../features/tweaks/CatalogueFailure';
import TweakRow, { NEEDS_ADMIN } from '../features/tweaks/TweakRow';
import RefreshButton from '../components/kit/RefreshButton';
import { adminBlocked, isApplied, NOT_AVAILABLE, tweakFor, withCatalogueFacts, type Catalogue } from '../features/tweaks/tweakRules';
import { runTweaks, useTweakStore } from '../features/tweaks/tweakStore';
import { reportDeclined, runCountsText } from '../features/tweaks/runNotice';
import { useTweaks } from '../features/tweaks/useTweaks';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import TextFilter from '../components/ui/TextFilter';
import { copyText } from '../lib/copy';
import { askConfirm } from '../lib/dialogs';
import { useAppStore } from '../store/appStore';
import { PRIVACY_ENTRIES, QUICK_ACTIONS, stateText, type PrivacyEntry, type PrivacySetting, type QuickAction } from './Privacy.data';
import { buildReport, coverageText, privacyScore } from './Privacy.report';
import OverviewTab from './privacy/OverviewTab';
import CategoriesTab from './privacy/CategoriesTab';
import AdvancedTab from './privacy/AdvancedTab';
import ReportTab from './privacy/ReportTab';

type Tab = 'overview' | 'categories' | 'advanced' | 'reports';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'overview', label: 'Overview', icon: Shield },
  { id: 'categories', label: 'By Category', icon: LayoutGrid },
  { id: 'advanced', label: 'Advanced', icon: Settings },
  { id: 'reports', label: 'Privacy Report', icon: BarChart3 },
];

// A setting as shown: the catalogue's facts and registry value for one it
// holds, the page's own otherwise.
function shownSetting(entry: PrivacyEntry, catalogue: Catalogue): PrivacySetting {
  const facts = withCatalogueFacts(entry, catalogue);
  const tweak = tweakFor(catalogue, entry.id);
  return {
    ...facts,
    risk: facts.risk ?? 'low',
    requiresAdmin: facts.requiresAdmin === true,
    ...(tweak && { registryPath: tweak.registry_path, registryValue: tweak.registry_value_name }),
  };
}

function matchesSearch(s: PrivacySetting, query: string): boolean {
  const q = query.toLowerCase();
  return s.name.toLowerCase().includes(q) || s.description.toLowerCase().includes(q);
}

export default function Privacy() {
  const isAdmin = useAppStore((s) => s.isAdmin);
  const { catalogue, read, error, reload } = useTweaks();
  const loading = !read;
  const { isBusy, run } = useBusyIds();
  const settings = useMemo(() => PRIVACY_ENTRIES.map((e) => shownSetting(e, catalogue)), [catalogue]);
  const [activeTab, setActiveTab] = useState<Tab>('overview');
  const [searchQuery, setSearchQuery] = useState('');

  // A setting the catalogue does not hold is one the native side does not
  // know: it is shown as not available and left out of every action, count,
  // score and report.
  const available = (s: PrivacySetting) => read && tweakFor(catalogue, s.id) !== null;
  const isOn = (id: string) => {
    const tweak = tweakFor(catalogue, id);
    return tweak !== null && isApplied(tweak);
  };
  const known = settings.filter(available);
  // What this user can change: a setting that needs administrator rights
  // is left out of every batch without them.
  const changeable = (s: PrivacySetting) => !adminBlocked(isAdmin, s.requiresAdmin, tweakFor(catalogue, s.id));

  // Several settings at once, one after another; a refusal is counted and
  // the run goes on. One notice for the run.
  const runBatch = (key: string, targets: PrivacySetting[], on: boolean) =>
    run(key, async () => {
      const outcome = await runTweaks(
        targets.map((s) => s.id),
        on,
        { stopOnFailure: false, subject: 'Privacy Settings' },
      );
      if (reportDeclined(outcome, 'Privacy Setting')) return;
      if (outcome.failed > 0 || outcome.readError !== null) {
        notify('error', 'Failed to Change Setting', outcome.firstError ?? outcome.readError ?? 'Unknown error');
      }
      // What was not changed for another reason (found in place meanwhile,
      // left out) is counted beside what was.
      const rest = outcome.total - outcome.applied - outcome.failed;
      const counts = rest > 0 ? ` (${runCountsText(outcome, on ? 'Applied' : 'Restored')})` : '';
      if (outcome.applied > 0) {
        // Read after the run: the closure's catalogue is the one from before.
        const now = useTweakStore.getState().catalogue;
        const done = targets.filter((s) => {
          const tweak = tweakFor(now, s.id);
          return tweak !== null && isApplied(tweak) === on;
        });
        notify('success', 'Privacy Setting Changed', `${done.length > 0 ? done.map((s) => stateText(s, on)).join(', ') : `${outcome.applied} settings changed`}${counts}`);
      } else if (outcome.failed === 0 && outcome.readError === null) {
        notify('info', 'Privacy Setting Unchanged', runCountsText(outcome, on ? 'Applied' : 'Restored'));
      }
    });

  const recommendedLeft = known.filter((s) => s.recommended && !isOn(s.id));
  // Only the settings this user can change are sent; the button is locked
  // only when every one left needs rights the window lacks.
  const allRecommendedWhy =
    error !== null ? CATALOGUE_UNREAD_TITLE : recommendedLeft.length > 0 && !recommendedLeft.some(changeable) ? NEEDS_ADMIN : undefined;
  const applyAllRecommended = async () => {
    const targets = recommendedLeft.filter(changeable);
    if (targets.length === 0) {
      notify('info', 'Nothing to Apply', 'Every recommended privacy setting Quillbright can change is already applied');
      return;
    }
    if (!(await askConfirm(`Apply ${targets.length} recommended privacy settings?`))) return;
    await runBatch('all-recommended', targets, true);
  };

  const quickTargets = (action: QuickAction) => known.filter((s) => action.picks(s) && isOn(s.id) !== action.turnOn && changeable(s));
  // Why a quick action has nothing it could do, or null when it can act.
  const quickBlocked = (action: QuickAction): string | null => {
    if (quickTargets(action).length > 0) return null;
    const picked = known.filter(action.picks);
    if (picked.length === 0) return `${NOT_AVAILABLE}: Quillbright cannot change these settings`;
    if (picked.some((s) => isOn(s.id) !== action.turnOn)) return NEEDS_ADMIN;
    return action.turnOn ? 'Already applied' : 'Already at Windows defaults';
  };
  const quickActions = QUICK_ACTIONS.map((action) => ({ action, blocked: quickBlocked(action) }));
  const quickAction = (action: QuickAction) => runBatch(action.label, quickTargets(action), action.turnOn);

  // The search narrows the lists of the tab shown; the counts and the score
  // are always of every setting the app can read.
  const searched = settings.filter((s) => matchesSearch(s, searchQuery));
  const recommendedShown = searched.filter((s) => s.recommended);
  const recommendedCounted = known.filter((s) => s.recommended);
  const recommendedOn = recommendedCounted.filter((s) => isOn(s.id)).length;
  const recommendedAll = settings.filter((s) => s.recommended).length;
  const score = privacyScore(known, isOn);
  const coverage = coverageText(known.length, settings.length);

  const row = (s: PrivacySetting, extra?: ReactNode) => (
    <TweakRow
      key={s.id}
      variant="switch"
      entry={s}
      catalogue={catalogue}
      compact
      titles={{ applied: 'Privacy Setting Changed', restored: 'Privacy Setting Changed', applyFailed: 'Failed to Change Setting', restoreFailed: 'Failed to Change Setting' }}
      appliedText={() => stateText(s, true)}
      restoredText={() => stateText(s, false)}
    >
      {s.recommended && <span className="kesta-badge-success">Recommended</span>}
      {extra}
    </TweakRow>
  );

  const report = () => buildReport(settings, available, isOn);

  const copyReport = async () => {
    if (await copyText(JSON.stringify(report(), null, 2))) notify('success', 'Copied', 'Privacy report copied to clipboard');
    else notify('error', 'Copy Failed', 'Clipboard access was denied');
  };

  return (
    <div className="space-y-6">
      <PageHeader
        title="Privacy"
        subtitle="Control Windows data collection, tracking, and privacy settings"
        actions={
          <>
            <button
              type="button"
              className="kesta-btn-primary"
              disabled={allRecommendedWhy !== undefined || loading || isBusy('all-recommended')}
              aria-busy={isBusy('all-recommended') || undefined}
              title={allRecommendedWhy}
              onClick={() => void applyAllRecommended()}
            >
              <ShieldCheck className="h-4 w-4" aria-hidden />
              Apply All Recommended
            </button>
            <RefreshButton onRefresh={reload} busy={loading} />
          </>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={setActiveTab} label="Privacy views" />
      {activeTab !== 'reports' && (
        <div className="max-w-md">
          <TextFilter value={searchQuery} onChange={setSearchQuery} placeholder="Search settings..." label="Search settings" />
        </div>
      )}

      {loading ? (
        <Spinner label="Reading privacy settings" />
      ) : error ? (
        <CatalogueFailure />
      ) : (
        <>
          {activeTab === 'overview' && (
            <OverviewTab
              score={score}
              recommendedOn={recommendedOn}
              recommendedCounted={recommendedCounted.length}
              recommendedAll={recommendedAll}
              known={known}
              coverage={coverage}
              quickActions={quickActions}
              isBusy={isBusy}
              onQuickAction={(a) => void quickAction(a)}
              recommendedShown={recommendedShown}
              row={row}
            />
          )}

          {activeTab === 'categories' && <CategoriesTab searched={searched} row={row} />}

          {activeTab === 'advanced' && <AdvancedTab searched={searched} row={row} />}

          {activeTab === 'reports' && <ReportTab report={report()} onCopy={() => void copyReport()} />}
        </>
      )}
    </div>
  );
}
