import { motion } from 'framer-motion';
import {
  AlertTriangle,
  BarChart3,
  Camera,
  Check,
  Copy,
  Database,
  Download,
  EyeOff,
  FileCode,
  History,
  LayoutGrid,
  MapPin,
  Mic,
  Pencil,
  Settings,
  Shield,
  ShieldCheck,
  User,
  type LucideIcon,
} from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { notify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import TweakRow, { NEEDS_ADMIN } from '../features/tweaks/TweakRow';
import RefreshButton from '../components/kit/RefreshButton';
import { adminBlocked, isApplied, NOT_AVAILABLE, tweakFor } from '../features/tweaks/tweakRules';
import { runTweaks, useTweakStore } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import TextFilter from '../components/ui/TextFilter';
import { copyText } from '../lib/copy';
import { askConfirm } from '../lib/dialogs';
import { downloadJson, downloadText } from '../lib/download';
import { useAppStore } from '../store/appStore';
import {
  GROUP_POLICY_HINTS,
  PRIVACY_CATEGORIES,
  PRIVACY_SETTINGS,
  QUICK_ACTIONS,
  REPORT_HTML_FILE,
  stateText,
  REPORT_JSON_FILE,
  type CategoryIcon,
  type PrivacyCategoryId,
  type PrivacySetting,
  type QuickAction,
} from './Privacy.data';
import { buildReport, coverageText, privacyScore, reportHtml } from './Privacy.report';

type Tab = 'overview' | 'categories' | 'advanced' | 'reports';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'overview', label: 'Overview', icon: Shield },
  { id: 'categories', label: 'By Category', icon: LayoutGrid },
  { id: 'advanced', label: 'Advanced', icon: Settings },
  { id: 'reports', label: 'Privacy Report', icon: BarChart3 },
];

const CATEGORY_ICONS: Record<CategoryIcon, LucideIcon> = { Database, EyeOff, MapPin, Camera, Mic, User, AlertTriangle, Pencil, History };


const REPORT_GROUPS: { title: string; categories: PrivacyCategoryId[]; withScore?: boolean }[] = [
  { title: 'Data Collection Summary', categories: ['telemetry', 'advertising', 'location'], withScore: true },
  { title: 'Device Access', categories: ['camera', 'microphone', 'account'] },
  { title: 'Other Categories', categories: ['diagnostics', 'ink', 'speech', 'activity'] },
];


const categoryName = (id: PrivacyCategoryId) => PRIVACY_CATEGORIES.find((c) => c.id === id)?.name ?? id;

function matchesSearch(s: PrivacySetting, query: string): boolean {
  const q = query.toLowerCase();
  return s.name.toLowerCase().includes(q) || s.description.toLowerCase().includes(q);
}

export default function Privacy() {
  const isAdmin = useAppStore((s) => s.isAdmin);
  const { catalogue, read, reload } = useTweaks();
  const loading = !read;
  const { isBusy, run } = useBusyIds();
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
  const known = PRIVACY_SETTINGS.filter(available);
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
        { stopOnFailure: false },
      );
      if (outcome.failed > 0) notify('error', 'Failed to Change Setting', outcome.firstError || 'Unknown error');
      if (outcome.applied > 0) {
        // Read after the run: the closure's catalogue is the one from before.
        const now = useTweakStore.getState().catalogue;
        const done = targets.filter((s) => {
          const tweak = tweakFor(now, s.id);
          return tweak !== null && isApplied(tweak) === on;
        });
        notify('success', 'Privacy Setting Changed', done.length > 0 ? done.map((s) => stateText(s, on)).join(', ') : `${outcome.applied} settings changed`);
      }
    });

  const applyAllRecommended = async () => {
    const targets = known.filter((s) => s.recommended && !isOn(s.id) && changeable(s));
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
  const quickWhy = quickActions.filter((q) => q.blocked !== null);
  const quickAction = (action: QuickAction) => runBatch(action.label, quickTargets(action), action.turnOn);

  // The search narrows the lists of the tab shown; the counts and the score
  // are always of every setting the app can read.
  const searched = PRIVACY_SETTINGS.filter((s) => matchesSearch(s, searchQuery));
  const recommendedShown = searched.filter((s) => s.recommended);
  const recommendedCounted = known.filter((s) => s.recommended);
  const recommendedOn = recommendedCounted.filter((s) => isOn(s.id)).length;
  const recommendedAll = PRIVACY_SETTINGS.filter((s) => s.recommended).length;
  const score = privacyScore(known, isOn);
  const coverage = coverageText(known.length, PRIVACY_SETTINGS.length);

  const row = (s: PrivacySetting, extra?: ReactNode) => (
    <TweakRow
      key={s.id}
      variant="switch"
      entry={{ ...s, risk: s.risk }}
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

  const report = () => buildReport(PRIVACY_SETTINGS, available, isOn);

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
              disabled={!isAdmin || loading || isBusy('all-recommended')}
              aria-busy={isBusy('all-recommended') || undefined}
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
      ) : (
        <>
          {activeTab === 'overview' && (
            <div className="space-y-6">
              <div className="kesta-grid-4">
                <Stat label="Privacy Score" value={`${score}%`} note={`Of the ${recommendedCounted.length} recommended settings read here`} />
                <Stat
                  label="Recommended Applied"
                  value={`${recommendedOn}/${recommendedCounted.length}`}
                  note={`${recommendedAll - recommendedCounted.length} of ${recommendedAll} recommended cannot be read here`}
                />
                <Stat label="Total Settings" value={String(known.length)} note={`Of ${PRIVACY_SETTINGS.length} listed`} />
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
                      onClick={() => void quickAction(a)}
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
          )}

          {activeTab === 'categories' && (
            <div className="space-y-4">
              {searched.length === 0 && <p className="text-body-sm text-kesta-text-muted">No settings match the search.</p>}
              {PRIVACY_CATEGORIES.filter((c) => c.settings.some((id) => searched.some((s) => s.id === id))).map((c, index) => {
                const Icon = CATEGORY_ICONS[c.icon];
                return (
                  <motion.section
                    key={c.id}
                    className="kesta-card space-y-3"
                    aria-label={c.name}
                    initial={{ opacity: 0, y: 6 }}
                    animate={{ opacity: 1, y: 0 }}
                    transition={{ delay: index * 0.1 }}
                  >
                    <div className="flex items-center gap-3">
                      <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-kesta-accent/10">
                        <Icon className="h-5 w-5 text-kesta-accent" aria-hidden />
                      </span>
                      <div>
                        <h2 className="font-semibold">{c.name}</h2>
                        <p className="text-body-sm text-kesta-text-muted">{c.description}</p>
                      </div>
                    </div>
                    <ul className="space-y-2">
                      {searched.filter((s) => c.settings.includes(s.id)).map((s) => row(s))}
                    </ul>
                  </motion.section>
                );
              })}
            </div>
          )}

          {activeTab === 'advanced' && (
            <div className="space-y-4">
              <section className="kesta-card flex items-start gap-3 border-kesta-warning/30 bg-kesta-warning/5" aria-label="Advanced Privacy Settings">
                <AlertTriangle className="mt-0.5 h-5 w-5 shrink-0 text-kesta-warning" aria-hidden />
                <div>
                  <h2 className="font-semibold">Advanced Privacy Settings</h2>
                  <p className="text-body-sm text-kesta-text-muted">
                    These settings modify registry values directly and may affect system stability. Only change if you understand the
                    implications.
                  </p>
                </div>
              </section>
              <section className="kesta-card space-y-3" aria-label="Registry-Based Settings">
                <h2 className="text-heading-md font-semibold">Registry-Based Settings</h2>
                <ul className="space-y-2">
                  {searched.filter((s) => s.risk === 'high' || s.registryPath).map((s) =>
                    row(
                      s,
                      s.registryPath && (
                        <p className="break-all font-mono text-xs text-kesta-text-dim" data-testid={`registry-${s.id}`}>
                          {s.registryPath}\{s.registryValue}
                        </p>
                      ),
                    ),
                  )}
                </ul>
              </section>
              <section className="kesta-card space-y-3" aria-label="Group Policy / MDM Settings">
                <h2 className="text-heading-md font-semibold">Group Policy / MDM Settings</h2>
                <ul className="space-y-2">
                  {GROUP_POLICY_HINTS.map((g) => (
                    <li key={g.name} className="rounded-xl border p-3">
                      <p className="font-medium">{g.name}</p>
                      <p className="text-body-sm text-kesta-text-muted">{g.line}</p>
                    </li>
                  ))}
                </ul>
              </section>
            </div>
          )}

          {activeTab === 'reports' && <ReportTab report={report()} onCopy={() => void copyReport()} />}
        </>
      )}
    </div>
  );
}

function Stat({ label, value, note }: { label: string; value: string; note?: string }) {
  return (
    <div className="kesta-stat-card" data-testid={`stat-${label}`}>
      <p className="text-body-sm text-kesta-text-muted">{label}</p>
      <p className="mt-1 text-display-sm font-bold tabular-nums">{value}</p>
      {note && <p className="text-body-xs text-kesta-text-dim">{note}</p>}
    </div>
  );
}

function ReportTab({ report, onCopy }: { report: ReturnType<typeof buildReport>; onCopy: () => void }) {
  return (
    <div className="space-y-4">
      <p className="text-body-sm text-kesta-text-muted" data-testid="report-coverage">
        {report.coverage}; the score and counts below cover only those.
      </p>
      <div className="kesta-grid-3">
        {REPORT_GROUPS.map((g) => (
          <section key={g.title} className="kesta-card space-y-2" aria-label={g.title}>
            <h2 className="font-semibold">{g.title}</h2>
            <ul className="space-y-1.5 text-body-sm">
              {g.withScore && (
                <li className="flex items-center gap-2">
                  <Check className="h-4 w-4 text-kesta-success" aria-hidden />
                  Privacy Score: {report.privacyScore}%
                </li>
              )}
              {g.withScore && <li className="pl-6 text-kesta-text-muted">{report.recommended}</li>}
              {g.categories.map((id) => {
                const name = categoryName(id);
                return (
                  <li key={id} className="flex items-start gap-2" data-testid="report-category">
                    <Check className="mt-0.5 h-4 w-4 shrink-0 text-kesta-success" aria-hidden />
                    {name}: {report.categories[name]}
                  </li>
                );
              })}
            </ul>
          </section>
        ))}
      </div>
      <section className="kesta-card space-y-3" aria-label="Export Privacy Report">
        <h2 className="font-semibold">Export Privacy Report</h2>
        <div className="flex flex-wrap gap-2">
          <button type="button" className="kesta-btn-primary" onClick={() => downloadJson(REPORT_JSON_FILE, report)}>
            <Download className="h-4 w-4" aria-hidden />
            Export JSON
          </button>
          <button type="button" className="kesta-btn-secondary" onClick={() => downloadText(REPORT_HTML_FILE, reportHtml(report), 'text/html')}>
            <FileCode className="h-4 w-4" aria-hidden />
            Export HTML
          </button>
          <button type="button" className="kesta-btn-secondary" onClick={onCopy}>
            <Copy className="h-4 w-4" aria-hidden />
            Copy to Clipboard
          </button>
        </div>
      </section>
    </div>
  );
}
