import clsx from 'clsx';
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
  RefreshCw,
  Settings,
  Shield,
  ShieldCheck,
  User,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useState } from 'react';
import { notify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import { useTweakStatuses } from '../components/kit/useTweakStatuses';
import { useTweakSwitching } from '../components/kit/tweakSwitching';
import PageHeader from '../components/ui/PageHeader';
import RiskBadge from '../components/ui/RiskBadge';
import Spinner from '../components/ui/Spinner';
import Switch from '../components/ui/Switch';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import TextFilter from '../components/ui/TextFilter';
import { copyText } from '../lib/copy';
import { askConfirm } from '../lib/dialogs';
import { downloadJson, downloadText } from '../lib/download';
import { percentOf } from '../lib/percent';
import { useAppStore } from '../store/appStore';
import {
  GROUP_POLICY_HINTS,
  PRIVACY_CATEGORIES,
  PRIVACY_SETTINGS,
  QUICK_ACTIONS,
  REPORT_HTML_FILE,
  REPORT_JSON_FILE,
  type CategoryIcon,
  type PrivacyCategoryId,
  type PrivacySetting,
  type QuickAction,
} from './Privacy.data';
import { buildReport, reportHtml } from './Privacy.report';

type Tab = 'overview' | 'categories' | 'advanced' | 'reports';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'overview', label: 'Overview', icon: Shield },
  { id: 'categories', label: 'By Category', icon: LayoutGrid },
  { id: 'advanced', label: 'Advanced', icon: Settings },
  { id: 'reports', label: 'Privacy Report', icon: BarChart3 },
];

const CATEGORY_ICONS: Record<CategoryIcon, LucideIcon> = { Database, EyeOff, MapPin, Camera, Mic, User, AlertTriangle, Pencil, History };

const IDS = PRIVACY_SETTINGS.map((s) => s.id);

const REPORT_GROUPS: { title: string; categories: PrivacyCategoryId[]; withScore?: boolean }[] = [
  { title: 'Data Collection Summary', categories: ['telemetry', 'advertising', 'location'], withScore: true },
  { title: 'Device Access', categories: ['camera', 'microphone', 'account'] },
  { title: 'Other Categories', categories: ['diagnostics', 'ink', 'speech', 'activity'] },
];

const capitalised = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

function matchesSearch(s: PrivacySetting, query: string): boolean {
  const q = query.toLowerCase();
  return s.name.toLowerCase().includes(q) || s.description.toLowerCase().includes(q);
}

export default function Privacy() {
  const isAdmin = useAppStore((s) => s.isAdmin);
  const { loading, statuses, applied, reload, setApplied } = useTweakStatuses(IDS);
  const switchTweak = useTweakSwitching();
  const { isBusy, run } = useBusyIds();
  const [pending, setPending] = useState<Record<string, boolean>>({});
  const [activeTab, setActiveTab] = useState<Tab>('overview');
  const [searchQuery, setSearchQuery] = useState('');

  // A setting whose state could not be read is one the native side does
  // not know: it is shown as not available and left out of every action.
  const available = (s: PrivacySetting) => !loading && statuses[s.id] != null;
  const isOn = (id: string) => applied[id] === true;

  // On applies the private value, off puts the Windows default back. The
  // switch shows the requested state while the call runs and springs back
  // when it is refused.
  const change = useCallback(
    (s: PrivacySetting, next: boolean) =>
      run(s.id, async () => {
        setPending((p) => ({ ...p, [s.id]: next }));
        const result = await switchTweak(s.id, next);
        if (result.ok) {
          setApplied(s.id, next);
          notify('success', 'Privacy Setting Changed', `${s.name} ${next ? 'enabled' : 'disabled'}`);
        } else {
          notify('error', 'Failed to Change Setting', result.message || 'Unknown error');
        }
        setPending((p) => {
          const rest = { ...p };
          delete rest[s.id];
          return rest;
        });
      }),
    [run, switchTweak, setApplied],
  );

  const applyAllRecommended = async () => {
    const targets = PRIVACY_SETTINGS.filter((s) => s.recommended && available(s) && !isOn(s.id));
    if (!(await askConfirm(`Apply ${targets.length} recommended privacy settings?`))) return;
    for (const s of targets) await change(s, true);
  };

  const quickAction = (action: QuickAction) => {
    const targets = PRIVACY_SETTINGS.filter((s) => action.picks(s) && available(s) && isOn(s.id) !== action.turnOn);
    for (const s of targets) void change(s, action.turnOn);
  };

  const searched = PRIVACY_SETTINGS.filter((s) => matchesSearch(s, searchQuery));
  const recommendedShown = searched.filter((s) => s.recommended);
  const recommendedOn = recommendedShown.filter((s) => isOn(s.id)).length;
  const score = recommendedShown.length === 0 ? 0 : Math.round(percentOf(recommendedOn, recommendedShown.length));

  const row = (s: PrivacySetting, index: number, step = 0.03) => (
    <SettingRow
      key={s.id}
      setting={s}
      index={index}
      step={step}
      on={pending[s.id] ?? isOn(s.id)}
      confirmed={isOn(s.id)}
      available={available(s)}
      busy={isBusy(s.id)}
      canChange={isAdmin}
      onChange={(next) => void change(s, next)}
    />
  );

  const report = () => buildReport(PRIVACY_SETTINGS, isOn);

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
            <button type="button" className="kesta-btn-primary" disabled={!isAdmin || loading} onClick={() => void applyAllRecommended()}>
              <ShieldCheck className="h-4 w-4" aria-hidden />
              Apply All Recommended
            </button>
            <button type="button" className="kesta-btn-secondary" onClick={() => void reload()}>
              <RefreshCw className={clsx('h-4 w-4', loading && 'animate-spin')} aria-hidden />
              Refresh
            </button>
          </>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={setActiveTab} label="Privacy views" />

      {loading ? (
        <Spinner label="Reading privacy settings" />
      ) : (
        <>
          {activeTab === 'overview' && (
            <div className="space-y-6">
              <div className="kesta-grid-4">
                <Stat label="Privacy Score" value={`${score}%`} />
                <Stat label="Recommended Applied" value={`${recommendedOn}/${recommendedShown.length}`} />
                <Stat label="Total Settings" value={String(searched.length)} />
                <Stat label="Requires Admin" value={String(searched.filter((s) => s.requiresAdmin).length)} />
              </div>
              <section className="kesta-card space-y-3" aria-label="Quick Actions">
                <h2 className="text-heading-md font-semibold">Quick Actions</h2>
                <div className="flex flex-wrap gap-2">
                  {QUICK_ACTIONS.map((a) => (
                    <button
                      key={a.label}
                      type="button"
                      className={a.ghost ? 'kesta-btn-ghost' : 'kesta-btn-secondary'}
                      disabled={!isAdmin}
                      onClick={() => quickAction(a)}
                    >
                      {a.label}
                    </button>
                  ))}
                </div>
              </section>
              <section className="kesta-card space-y-3" aria-label="Recommended Settings">
                <div className="flex flex-wrap items-center justify-between gap-2">
                  <h2 className="text-heading-md font-semibold">Recommended Settings</h2>
                  <label className="flex items-center gap-2 text-body-sm text-kesta-text-muted">
                    <input type="checkbox" checked readOnly disabled className="accent-kesta-accent" />
                    Show only recommended
                  </label>
                </div>
                <ul className="space-y-2">{recommendedShown.map((s, i) => row(s, i))}</ul>
              </section>
            </div>
          )}

          {activeTab === 'categories' && (
            <div className="space-y-4">
              <div className="max-w-md">
                <TextFilter value={searchQuery} onChange={setSearchQuery} placeholder="Search settings..." label="Search settings" />
              </div>
              {PRIVACY_CATEGORIES.map((c, index) => {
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
                      {c.settings.map((id, i) => row(PRIVACY_SETTINGS.find((s) => s.id === id)!, i))}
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
                  {PRIVACY_SETTINGS.filter((s) => s.risk === 'high' || s.registryPath).map((s, index) => (
                    <motion.li
                      key={s.id}
                      className="flex items-center gap-4 rounded-xl border p-3"
                      initial={{ opacity: 0 }}
                      animate={{ opacity: 1 }}
                      transition={{ delay: index * 0.05 }}
                      data-testid={`registry-${s.id}`}
                    >
                      <Settings className="h-5 w-5 shrink-0 text-kesta-text-muted" aria-hidden />
                      <div className="min-w-0 flex-1">
                        <div className="flex flex-wrap items-center gap-2">
                          <span className="font-medium">{s.name}</span>
                          <span className="kesta-badge-error">High Risk</span>
                          {s.requiresAdmin && <span className="kesta-badge-warning">Requires Admin</span>}
                        </div>
                        <p className="text-body-sm text-kesta-text-muted">{s.description}</p>
                        {s.registryPath && (
                          <p className="break-all font-mono text-xs text-kesta-text-dim">
                            {s.registryPath}\{s.registryValue}
                          </p>
                        )}
                      </div>
                      <Switch
                        checked={pending[s.id] ?? isOn(s.id)}
                        label={s.name}
                        disabled={!isAdmin || !available(s)}
                        busy={isBusy(s.id)}
                        onChange={(next) => void change(s, next)}
                      />
                    </motion.li>
                  ))}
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

function Stat({ label, value }: { label: string; value: string }) {
  return (
    <div className="kesta-stat-card" data-testid={`stat-${label}`}>
      <p className="text-body-sm text-kesta-text-muted">{label}</p>
      <p className="mt-1 text-display-sm font-bold tabular-nums">{value}</p>
    </div>
  );
}

interface SettingRowProps {
  setting: PrivacySetting;
  index: number;
  step: number;
  on: boolean;
  // What the native side last read or accepted, while `on` may show a
  // change still on its way.
  confirmed: boolean;
  available: boolean;
  busy: boolean;
  canChange: boolean;
  onChange: (next: boolean) => void;
}

function SettingRow({ setting: s, index, step, on, confirmed, available, busy, canChange, onChange }: SettingRowProps) {
  return (
    <motion.li
      className="flex items-center gap-4 rounded-xl border bg-kesta-bg/40 p-3"
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      transition={{ delay: index * step }}
      data-testid={`setting-${s.id}`}
      data-on={available ? confirmed : undefined}
    >
      <Shield className={clsx('h-5 w-5 shrink-0', on ? 'text-kesta-success' : 'text-kesta-text-dim')} aria-hidden />
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <span className="font-medium">{s.name}</span>
          {s.recommended && <span className="kesta-badge-success">Recommended</span>}
          <RiskBadge risk={s.risk} />
          {s.requiresAdmin && <span className="kesta-badge-warning">Requires Admin</span>}
          {!available && (
            <span className="kesta-badge-dim" title="Quillbright cannot read or change this setting on this PC">
              Not available
            </span>
          )}
        </div>
        <p className="text-body-sm text-kesta-text-muted">{s.description}</p>
      </div>
      <Switch checked={on} label={s.name} disabled={!canChange || !available} busy={busy} onChange={onChange} />
    </motion.li>
  );
}

function ReportTab({ report, onCopy }: { report: ReturnType<typeof buildReport>; onCopy: () => void }) {
  return (
    <div className="space-y-4">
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
              {g.categories.map((c) => (
                <li key={c} className="flex items-center gap-2">
                  <Check className="h-4 w-4 text-kesta-success" aria-hidden />
                  {capitalised(c)}: {report.categories[c]}
                </li>
              ))}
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
