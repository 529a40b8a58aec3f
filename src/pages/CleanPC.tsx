import clsx from 'clsx';
import { motion } from 'framer-motion';
import { AlertTriangle, CheckCircle, HardDrive, Loader2, Power, RefreshCw, Shield, Sparkles } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { capitalised } from '../lib/format';
import { useNotify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import EmptyState from '../components/ui/EmptyState';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Switch from '../components/ui/Switch';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { errorText } from '../lib/bridge';
import { askConfirm } from '../lib/dialogs';
import type { CleanupEstimates, ScheduledTaskRecord, ServiceRecord, StartupApp } from '../api/types';
import { percentOf } from '../lib/percent';
import type { CleanupResult, StorageInfo } from '../api/types';
import { sizeText } from '../lib/sizeText';
import { useQuillbright } from '../store/QuillbrightContext';
import { api } from '../api/client';
import {
  cleanupCategories,
  RECYCLE_BIN,
  safetyLines,
  taskStateNames,
  type ServiceAction,
} from './CleanPC.data';

type TabId = 'cleaner' | 'startup' | 'storage' | 'services' | 'tasks';

const tabs: TabItem<TabId>[] = [
  { id: 'cleaner', label: 'System Cleaner' },
  { id: 'startup', label: 'Startup Manager' },
  { id: 'storage', label: 'Storage Analyser' },
  { id: 'services', label: 'Windows Services' },
  { id: 'tasks', label: 'Scheduled Tasks' },
];

type Estimates = { state: 'calculating' } | { state: 'failed' } | { state: 'ready'; sizes: CleanupEstimates };

const bytesOf = (sizes: CleanupEstimates, id: string) => {
  const v = sizes[id];
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0;
};

// "A", "A and B", "A, B and C".
function listText(items: string[]): string {
  if (items.length <= 1) return items.join('');
  return `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

// The question before a cleanup: what goes, how much, and that it is for
// good. Emptying the Recycle Bin is called out on its own, as it holds the
// user's own files.
export function cleanQuestion(names: string[], size: string | null, recycleBin: boolean): string {
  const amount = size === null ? ' (size not known yet)' : ` (${size})`;
  const bin = recycleBin ? ' Emptying the Recycle Bin cannot be undone.' : '';
  return `Clean ${listText(names)}${amount}?\n\nThe files are deleted for good.${bin}`;
}

const text = (v: unknown): string => (typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v));

// A task's state as a word; the list query writes the enumeration as a
// number.
export function taskState(v: unknown): string {
  if (typeof v === 'number') return taskStateNames[v] ?? String(v);
  return text(v);
}

const startupKey = (app: StartupApp) => `${app.name}\u0000${app.location}`;

export default function CleanPC() {
  const { runCleanup } = useQuillbright();
  const notify = useNotify();
  const [activeTab, setActiveTab] = useState<TabId>('cleaner');
  const [selected, setSelected] = useState<Record<string, boolean>>(() =>
    Object.fromEntries(cleanupCategories.map((c) => [c.id, c.selectedAtStart])),
  );
  const [estimates, setEstimates] = useState<Estimates>({ state: 'calculating' });
  const [cleaning, setCleaning] = useState(false);
  const [cleanupResult, setCleanupResult] = useState<CleanupResult | null>(null);
  const [startupApps, setStartupApps] = useState<StartupApp[]>([]);
  const [startupError, setStartupError] = useState<string | null>(null);
  const startupBusy = useBusyIds();

  // Replies that come back after the page was left, or after a newer read,
  // are dropped.
  const alive = useRef(true);
  const estimateRead = useRef(0);
  const startupRead = useRef(0);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const loadEstimates = useCallback(async () => {
    const mine = ++estimateRead.current;
    try {
      const reply = await api.getCleanupEstimates();
      if (!alive.current || mine !== estimateRead.current) return;
      if (reply && typeof reply === 'object' && !Array.isArray(reply)) setEstimates({ state: 'ready', sizes: reply });
      else setEstimates({ state: 'failed' });
    } catch {
      if (alive.current && mine === estimateRead.current) setEstimates({ state: 'failed' });
    }
  }, []);

  const loadStartup = useCallback(async () => {
    const mine = ++startupRead.current;
    try {
      const list = await api.getStartupApps();
      if (!alive.current || mine !== startupRead.current) return;
      setStartupApps(Array.isArray(list) ? list : []);
      setStartupError(null);
    } catch (err) {
      if (!alive.current || mine !== startupRead.current) return;
      setStartupApps([]);
      setStartupError(errorText(err));
    }
  }, []);

  useEffect(() => {
    void loadEstimates();
    void loadStartup();
  }, [loadEstimates, loadStartup]);

  const ticked = cleanupCategories.filter((c) => selected[c.id]);
  const selectedBytes = estimates.state === 'ready' ? ticked.reduce((sum, c) => sum + bytesOf(estimates.sizes, c.id), 0) : 0;

  const clean = async () => {
    const ids = ticked.map((c) => c.id);
    if (ids.length === 0) return;
    const question = cleanQuestion(
      ticked.map((c) => c.name),
      estimates.state === 'ready' ? sizeText(selectedBytes) : null,
      ids.includes(RECYCLE_BIN),
    );
    if (!(await askConfirm(question))) return;
    setCleaning(true);
    try {
      const result = await runCleanup(ids);
      if (!alive.current) return;
      setCleanupResult(result);
      const freed = `Freed ${sizeText(result?.freedSpace)}`;
      const errors = Array.isArray(result?.errors) ? result.errors.map(text).filter((e) => e !== '') : [];
      if (errors.length > 0) notify.warning('Cleanup Finished with Errors', `${freed}. ${errors.join(' ')}`);
      else notify.success('Cleanup Complete', freed);
    } catch (err) {
      notify.error('Cleanup Failed', errorText(err));
    } finally {
      if (alive.current) {
        setCleaning(false);
        // What is left to clean now, whether the run went through or not.
        void loadEstimates();
      }
    }
  };

  const toggleStartup = (app: StartupApp) =>
    startupBusy.run(startupKey(app), async () => {
      const enable = !app.enabled;
      const same = (a: StartupApp) => startupKey(a) === startupKey(app);
      setStartupApps((list) => list.map((a) => (same(a) ? { ...a, enabled: enable } : a)));
      try {
        await api.manageStartupApp(app.name, enable);
        notify.success(
          enable ? 'Startup App Enabled' : 'Startup App Disabled',
          `${app.name} will ${enable ? '' : 'no longer '}start with Windows.`,
        );
      } catch (err) {
        setStartupApps((list) => list.map((a) => (same(a) ? { ...a, enabled: app.enabled } : a)));
        notify.error('Startup App Change Failed', errorText(err));
      }
      // Entries of the same name in other locations share one approval
      // value, so the whole list may have changed.
      await loadStartup();
    });

  return (
    <div className="space-y-6">
      <PageHeader
        title="CleanPC"
        subtitle="System maintenance, cleanup, and optimization tools"
        actions={
          activeTab === 'cleaner' &&
          cleanupResult && (
            <span className="flex items-center gap-2 font-medium text-kesta-success" data-testid="freed">
              <CheckCircle className="h-5 w-5" aria-hidden />
              Freed {sizeText(cleanupResult.freedSpace)}
            </span>
          )
        }
      />
      <Tabs tabs={tabs} active={activeTab} onChange={setActiveTab} label="CleanPC sections" />

      {activeTab === 'cleaner' && (
        <div className="space-y-6">
          <section className="kesta-card" aria-label="System Cleaner">
            <div className="mb-4 flex flex-wrap items-start justify-between gap-4">
              <div>
                <h2 className="text-heading-md font-semibold">System Cleaner</h2>
                <p className="text-body-sm text-kesta-text-muted">
                  Select categories to clean. Only temporary and cache locations are touched; cleaned files cannot be
                  restored.
                </p>
              </div>
              <div className="flex items-center gap-4">
                <span className="text-body-sm text-kesta-text-muted">
                  Selected: <span className="font-mono text-kesta-text" data-testid="selected-size">{sizeText(selectedBytes)}</span>
                </span>
                <button
                  type="button"
                  className="kesta-btn-primary"
                  disabled={cleaning || ticked.length === 0}
                  onClick={() => void clean()}
                >
                  {cleaning ? (
                    <>
                      <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
                      Cleaning...
                    </>
                  ) : (
                    <>
                      <Sparkles className="h-4 w-4" aria-hidden />
                      Clean Selected
                    </>
                  )}
                </button>
              </div>
            </div>
            <ul className="space-y-2">
              {cleanupCategories.map((category, i) => {
                const Icon = category.icon;
                const size =
                  estimates.state === 'calculating'
                    ? 'Calculating...'
                    : estimates.state === 'failed'
                      ? 'N/A'
                      : sizeText(bytesOf(estimates.sizes, category.id));
                return (
                  <motion.li
                    key={category.id}
                    initial={{ opacity: 0 }}
                    animate={{ opacity: 1 }}
                    transition={{ delay: i * 0.05 }}
                  >
                    <label className="flex cursor-pointer items-center gap-4 rounded-xl border bg-kesta-bg/40 p-3 hover:bg-kesta-panel-hover">
                      <input
                        type="checkbox"
                        className="h-4 w-4 accent-kesta-accent"
                        checked={selected[category.id] === true}
                        onChange={(e) => setSelected((s) => ({ ...s, [category.id]: e.target.checked }))}
                      />
                      <Icon className="h-5 w-5 shrink-0 text-kesta-accent" aria-hidden />
                      <span className="min-w-0 flex-1">
                        <span className="block font-medium">{category.name}</span>
                        <span className="block text-body-sm text-kesta-text-muted">{category.description}</span>
                      </span>
                      <span className="font-mono text-body-sm text-kesta-success" data-testid={`estimate-${category.id}`}>
                        {size}
                      </span>
                      <CheckCircle className="h-4 w-4 text-kesta-success" aria-hidden />
                    </label>
                  </motion.li>
                );
              })}
            </ul>
          </section>

          {cleanupResult && <CleanupSummary result={cleanupResult} />}

          <div className="flex gap-3 rounded-xl border border-kesta-info/30 bg-kesta-info/10 p-4" role="note">
            <Shield className="mt-0.5 h-5 w-5 shrink-0 text-kesta-info" aria-hidden />
            <div>
              <p className="font-semibold">Safety First</p>
              <ul className="mt-1 space-y-0.5 text-body-sm text-kesta-text-muted">
                {safetyLines.map((line) => (
                  <li key={line}>• {line}</li>
                ))}
              </ul>
            </div>
          </div>
        </div>
      )}

      {activeTab === 'startup' && (
        <section className="kesta-card" aria-label="Startup Applications">
          <h2 className="text-heading-md font-semibold">Startup Applications</h2>
          <p className="mb-4 text-body-sm text-kesta-text-muted">
            Manage applications that start with Windows (read from the registry)
          </p>
          {startupError !== null ? (
            <EmptyState icon={AlertTriangle} title="Startup entries could not be read" description={startupError} />
          ) : startupApps.length === 0 ? (
            <EmptyState
              icon={Power}
              title="No Startup Applications"
              description="No applications are registered to launch with Windows."
            />
          ) : (
            <div className="overflow-x-auto">
              <table className="kesta-table">
                <thead>
                  <tr>
                    <th>Application</th>
                    <th>Location</th>
                    <th>Status</th>
                    <th>Action</th>
                    <th aria-label="Change" />
                  </tr>
                </thead>
                <tbody>
                  {startupApps.map((app) => {
                    const busy = startupBusy.isBusy(startupKey(app));
                    return (
                      <tr key={startupKey(app)} data-testid="startup-row" data-name={app.name} data-enabled={app.enabled}>
                        <td className="font-medium">{app.name}</td>
                        <td className="font-mono text-xs">{app.location}</td>
                        <td>
                          <span className={app.enabled ? 'kesta-badge-success' : 'kesta-badge-dim'}>
                            {app.enabled ? 'Enabled' : 'Disabled'}
                          </span>
                        </td>
                        <td>
                          <Switch
                            checked={app.enabled}
                            onChange={() => void toggleStartup(app)}
                            label={`${app.name} starts with Windows`}
                            busy={busy}
                          />
                        </td>
                        <td>
                          <button
                            type="button"
                            className="kesta-btn-ghost kesta-btn-sm"
                            disabled={busy}
                            onClick={() => void toggleStartup(app)}
                            aria-label={`${app.enabled ? 'Disable' : 'Enable'} ${app.name}`}
                          >
                            {app.enabled ? 'Disable' : 'Enable'}
                          </button>
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          )}
        </section>
      )}

      {activeTab === 'storage' && <StorageTab />}
      {activeTab === 'services' && <ServicesTab />}
      {activeTab === 'tasks' && <TasksTab />}
    </div>
  );
}

function CleanupSummary({ result }: { result: CleanupResult }) {
  const items = Array.isArray(result.cleanedItems) ? result.cleanedItems : [];
  const errors = Array.isArray(result.errors) ? result.errors.map(text).filter((e) => e !== '') : [];
  return (
    <section className="kesta-card" aria-label="Last cleanup" data-testid="cleanup-summary">
      <h2 className="mb-3 text-heading-md font-semibold">Last Cleanup</h2>
      <ul className="space-y-1 text-body-sm">
        {items.map((item, i) => (
          <li key={`${text(item?.category)}-${i}`} className="flex justify-between gap-4">
            <span>{text(item?.category)}</span>
            <span className="font-mono text-kesta-text-muted">
              {Number(item?.count) || 0} files, {sizeText(item?.size)}
            </span>
          </li>
        ))}
      </ul>
      {errors.length > 0 && (
        <ul className="mt-3 space-y-1 text-body-sm text-kesta-warning" data-testid="cleanup-errors">
          {errors.map((e, i) => (
            <li key={i} className="flex gap-2">
              <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
              {e}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function StorageTab() {
  const { systemInfo } = useQuillbright();
  const drives: StorageInfo[] = Array.isArray(systemInfo?.storage) ? systemInfo.storage : [];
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
            const tone = p > 90 ? 'bg-kesta-error' : p > 70 ? 'bg-kesta-warning' : 'bg-kesta-accent';
            return (
              <div key={`${drive.name}-${i}`} className="rounded-xl border bg-kesta-bg/40 p-4" data-testid="drive">
                <div className="mb-2 flex flex-wrap items-center gap-3">
                  <HardDrive className="h-5 w-5 text-kesta-accent" aria-hidden />
                  <span className="font-semibold">{drive.name}</span>
                  <span className="kesta-badge-dim">{drive.type}</span>
                  <span className="ml-auto text-body-sm text-kesta-text-muted">
                    {sizeText(drive.used)} used of {sizeText(drive.total)}
                  </span>
                </div>
                <div className="kesta-progress" role="progressbar" aria-label={`${drive.name} usage`} aria-valuenow={p}>
                  <div className={clsx('h-full rounded-full', tone)} style={{ width: `${Math.min(p, 100)}%` }} />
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

function useAlive() {
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  return alive;
}

function ServicesTab() {
  const notify = useNotify();
  const alive = useAlive();
  const busy = useBusyIds();
  const [services, setServices] = useState<ServiceRecord[]>([]);
  const [loading, setLoading] = useState(true);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const list = await api.getServices();
      if (alive.current) setServices(Array.isArray(list) ? list : []);
    } catch (err) {
      if (!alive.current) return;
      setServices([]);
      notify.error('Failed to Load Services', errorText(err));
    }
    if (alive.current) setLoading(false);
  }, [alive, notify]);

  useEffect(() => {
    void load();
  }, [load]);

  const runAction = (name: string, action: ServiceAction) =>
    busy.run(name, async () => {
      if (!(await askConfirm(`${capitalised(action)} service "${name}"?`))) return;
      try {
        await api.manageService(name, action);
      } catch (err) {
        notify.error('Service Action Failed', errorText(err));
        return;
      }
      notify.success('Service Updated', `"${name}" → ${action}`);
      if (alive.current) await load();
    });

  if (loading) return <Spinner label="Reading services" />;
  return (
    <section className="kesta-card" aria-label="Windows Services">
      <div className="mb-4 flex items-center justify-between gap-4">
        <div>
          <h2 className="text-heading-md font-semibold">Windows Services</h2>
          <p className="text-body-sm text-kesta-text-muted">{services.length} services on this system</p>
        </div>
        <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={() => void load()}>
          <RefreshCw className="h-4 w-4" aria-hidden />
          Refresh
        </button>
      </div>
      <div className="max-h-[520px] overflow-auto">
        <table className="kesta-table">
          <thead>
            <tr>
              <th>Service</th>
              <th>Display Name</th>
              <th>Startup</th>
              <th>State</th>
              <th>Actions</th>
            </tr>
          </thead>
          <tbody>
            {services.map((service, i) => {
              const name = text(service?.Name);
              const state = text(service?.State);
              const running = state === 'Running';
              const rowBusy = busy.isBusy(name);
              const button = (action: ServiceAction, label: string) => (
                <button
                  type="button"
                  className="kesta-btn-ghost kesta-btn-sm"
                  disabled={rowBusy || name === ''}
                  onClick={() => void runAction(name, action)}
                  aria-label={`${label} ${name}`}
                >
                  {label}
                </button>
              );
              return (
                <tr key={`${name}-${i}`} data-testid="service-row" data-name={name} data-state={state}>
                  <td className="font-mono text-body-sm">{name}</td>
                  <td className="text-body-sm">{text(service?.DisplayName)}</td>
                  <td className="text-body-sm">{text(service?.StartMode)}</td>
                  <td>
                    <span className={running ? 'kesta-badge-success' : 'kesta-badge-dim'}>{state}</span>
                  </td>
                  <td className="whitespace-nowrap">
                    {running ? button('stop', 'Stop') : button('start', 'Start')}
                    {button('manual', 'Manual')}
                    {button('auto', 'Auto')}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </section>
  );
}

function TasksTab() {
  const alive = useAlive();
  const [tasks, setTasks] = useState<ScheduledTaskRecord[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const list = await api.getScheduledTasks();
      if (!alive.current) return;
      setTasks(Array.isArray(list) ? list : []);
      setError(null);
    } catch (err) {
      if (!alive.current) return;
      setTasks([]);
      setError(errorText(err));
    }
    setLoading(false);
  }, [alive]);

  useEffect(() => {
    void load();
  }, [load]);

  if (loading) return <Spinner label="Reading scheduled tasks" />;
  return (
    <section className="kesta-card" aria-label="Scheduled Tasks">
      <div className="mb-4 flex items-center justify-between gap-4">
        <div>
          <h2 className="text-heading-md font-semibold">Scheduled Tasks</h2>
          <p className="text-body-sm text-kesta-text-muted">{tasks.length} non-Microsoft scheduled tasks</p>
        </div>
        <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={() => void load()}>
          <RefreshCw className="h-4 w-4" aria-hidden />
          Refresh
        </button>
      </div>
      {error !== null ? (
        <EmptyState icon={AlertTriangle} title="Scheduled tasks could not be read" description={error} />
      ) : tasks.length === 0 ? (
        <EmptyState icon={Sparkles} title="No Custom Tasks" description="No non-Microsoft scheduled tasks were found on this system." />
      ) : (
        <div className="max-h-[520px] overflow-auto">
          <table className="kesta-table">
            <thead>
              <tr>
                <th>Task</th>
                <th>Path</th>
                <th>State</th>
                <th>Author</th>
              </tr>
            </thead>
            <tbody>
              {tasks.map((task, i) => {
                const state = taskState(task?.State);
                const author = text(task?.Author);
                return (
                  <tr key={`${text(task?.TaskPath)}${text(task?.TaskName)}-${i}`} data-testid="task-row">
                    <td className="break-all text-body-sm">{text(task?.TaskName)}</td>
                    <td className="font-mono text-body-sm">{text(task?.TaskPath)}</td>
                    <td>
                      <span className={state === 'Ready' ? 'kesta-badge-success' : 'kesta-badge-dim'}>{state}</span>
                    </td>
                    <td className="text-body-sm">{author === '' ? '—' : author}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
