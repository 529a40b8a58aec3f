import clsx from 'clsx';
import { motion } from 'framer-motion';
import {
  AlertTriangle,
  CheckCircle,
  ChevronDown,
  Gamepad2,
  History,
  Info,
  Package,
  RefreshCw,
  Search,
  Shield,
  Trash2,
  User,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { capitalised } from '../lib/format';
import { notify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import { runnableIds } from '../features/tweaks/tweakRules';
import { runTweaks } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import EmptyState from '../components/ui/EmptyState';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import TextFilter from '../components/ui/TextFilter';
import RiskBadge from '../components/ui/RiskBadge';
import { restorePointBefore } from '../features/history/restorePointBefore';
import { askConfirm } from '../lib/dialogs';
import { useAppStore } from '../store/appStore';
import {
  DEBLOAT_PRESETS,
  REMOVAL_NOT_AVAILABLE,
  REMOVAL_TWEAK_PREFIX,
  SCAN_WAIT_MS,
  bloatwareList,
  type BloatwareItem,
  type DebloatPreset,
  type PresetIcon,
} from './WindowsDebloat.data';
import { applyPreset, canSelect, canToggle, categoryChoices, isVisible, presetSelection, selectVisible, totalMegabytes } from './WindowsDebloat.logic';

type Tab = 'scan' | 'presets' | 'history' | 'reinstall';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'scan', label: 'Scan & Remove', icon: Search },
  { id: 'presets', label: 'Quick Presets', icon: Zap },
  { id: 'history', label: 'Removal History', icon: History },
  { id: 'reinstall', label: 'Reinstall Apps', icon: RefreshCw },
];

const PRESET_ICONS: Record<PresetIcon, LucideIcon> = { Shield, Gamepad2, Trash2, User };

const categoryBadge: Record<string, string> = {
  xbox: 'kesta-badge-error',
  office: 'kesta-badge-info',
  edge: 'kesta-badge-warning',
  store: 'kesta-badge-accent',
  preinstalled: 'kesta-badge-dim',
  system: 'kesta-badge-dim',
};

const riskTone: Record<string, string> = {
  low: 'text-kesta-success',
  medium: 'text-kesta-warning',
  high: 'text-kesta-error',
};


export default function WindowsDebloat() {
  const tweaks = useTweaks();
  const { isBusy, run } = useBusyIds();
  const isAdmin = useAppStore((s) => s.isAdmin);
  const [items, setItems] = useState<BloatwareItem[]>([]);
  const [loading, setLoading] = useState(true);
  const [scanning, setScanning] = useState(false);
  const [removing, setRemoving] = useState(false);
  const [activeTab, setActiveTab] = useState<Tab>('scan');
  const [searchQuery, setSearchQuery] = useState('');
  const [filterCategory, setFilterCategory] = useState('all');
  const [filterRisk, setFilterRisk] = useState('all');
  const [expandedItem, setExpandedItem] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  // The "scan" only rebuilds the fixed list after a short wait; it reads
  // nothing from the PC.
  const loadList = useCallback(() => {
    setLoading(true);
    setScanning(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      setScanning(false);
      setItems(bloatwareList());
      setLoading(false);
    }, SCAN_WAIT_MS);
  }, []);

  useEffect(() => {
    loadList();
    return () => clearTimeout(timer.current);
  }, [loadList]);

  const filters = { search: searchQuery, category: filterCategory, risk: filterRisk };
  const visible = items.filter((a) => isVisible(a, filters));
  const selected = items.filter((a) => a.selected);
  const total = totalMegabytes(items);
  const eligible = visible.filter(canSelect);
  const allVisibleSelected = eligible.length > 0 && eligible.every((a) => a.selected);

  const toggleApp = (id: string) =>
    setItems((list) => list.map((a) => (a.id === id && canToggle(a) ? { ...a, selected: !a.selected } : a)));

  // Removal runs only what the catalogue can do; with nothing it can do,
  // the button says so and no restore point is made.
  const removable = runnableIds(
    tweaks.catalogue,
    selected.map((a) => `${REMOVAL_TWEAK_PREFIX}${a.id}`),
  );
  const removeBlocked = !isAdmin
    ? 'Requires administrator privileges'
    : !tweaks.read || removable.length === 0
      ? REMOVAL_NOT_AVAILABLE
      : null;

  const removeSelected = () => run('remove', async () => {
    if (selected.length === 0 || removable.length === 0) return;
    const count = removable.length;
    const freed = total;
    if (!(await askConfirm(`Remove ${count} selected apps? This will create a restore point first.`))) return;
    setRemoving(true);
    try {
      // The question promised a restore point: without one, nothing is sent.
      const refusal = await restorePointBefore(`Before removing ${count} apps`);
      if (refusal !== null) {
        notify('error', 'Removal Failed', `No restore point was made: ${refusal}`);
        return;
      }
      const outcome = await runTweaks(removable, true, { stopOnFailure: true });
      if (outcome.failed > 0) {
        notify('error', 'Removal Failed', outcome.firstError ?? 'Unknown error');
        return;
      }
      notify('success', 'Apps Removed', `Removed ${count} apps, freed ~${freed} MB`);
      loadList();
    } finally {
      setRemoving(false);
    }
  });

  // The preset's apps are ticked on the list, which is shown with a notice
  // of what was ticked and what can be done with it.
  const usePreset = (preset: DebloatPreset) => {
    const base = items.length > 0 ? items : bloatwareList();
    const next = applyPreset(base, preset);
    const picked = next.filter((a) => a.selected);
    setItems(next);
    setLoading(false);
    setActiveTab('scan');
    notify(
      'info',
      'Preset Selected',
      `${preset.name}: ${picked.length} ${picked.length === 1 ? 'app' : 'apps'} selected (~${totalMegabytes(picked)} MB). ${REMOVAL_NOT_AVAILABLE}`,
    );
  };
  const presetBase = items.length > 0 ? items : bloatwareList();

  return (
    <div className="space-y-6">
      <PageHeader
        title="Windows Debloat"
        subtitle="Remove pre-installed bloatware and unwanted apps safely"
        actions={
          <button type="button" className="kesta-btn-secondary" disabled={loading || scanning} onClick={loadList}>
            <RefreshCw className={clsx('h-4 w-4', scanning && 'animate-spin')} aria-hidden />
            {scanning ? 'Scanning...' : 'Rescan'}
          </button>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={setActiveTab} label="Debloat views" />

      {activeTab === 'scan' &&
        (loading ? (
          <Spinner label="Loading the app list" />
        ) : (
          <div className="space-y-4">
            <p className="flex items-start gap-2 text-body-sm text-kesta-text-muted">
              <Info className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
              A fixed list of apps that come with Windows: which of them this PC has installed is not read, and the
              sizes are typical figures.
            </p>
            <div className="flex flex-wrap gap-3">
              <div className="min-w-[16rem] flex-1">
                <TextFilter value={searchQuery} onChange={setSearchQuery} placeholder="Search apps..." label="Search apps" />
              </div>
              <select className="kesta-input w-auto" aria-label="Category" value={filterCategory} onChange={(e) => setFilterCategory(e.target.value)}>
                <option value="all">All Categories</option>
                {categoryChoices(items).map((c) => (
                  <option key={c} value={c}>
                    {capitalised(c)}
                  </option>
                ))}
              </select>
              <select className="kesta-input w-auto" aria-label="Risk" value={filterRisk} onChange={(e) => setFilterRisk(e.target.value)}>
                <option value="all">All Risks</option>
                <option value="low">Low Risk</option>
                <option value="medium">Medium Risk</option>
                <option value="high">High Risk</option>
              </select>
            </div>

            {selected.length > 0 && (
              <div className="flex flex-wrap items-center gap-4 rounded-xl border border-kesta-accent/30 bg-kesta-accent/10 p-3" data-testid="selection-bar">
                <label className="flex items-center gap-2 text-body-sm">
                  <input
                    type="checkbox"
                    className="accent-kesta-accent"
                    checked={allVisibleSelected}
                    disabled={eligible.length === 0}
                    onChange={() => setItems((list) => selectVisible(list, filters, !allVisibleSelected))}
                  />
                  Select All Visible
                </label>
                <span className="flex-1 text-body-sm" data-testid="selection-summary">
                  {selected.length} selected • ~{total} MB
                </span>
                <button
                  type="button"
                  className="kesta-btn-danger"
                  disabled={removeBlocked !== null || removing || isBusy('remove')}
                  aria-busy={isBusy('remove') || undefined}
                  title={removeBlocked ?? undefined}
                  onClick={() => void removeSelected()}
                >
                  <Trash2 className="h-4 w-4" aria-hidden />
                  Remove Selected
                </button>
                {removeBlocked && <span className="text-body-xs text-kesta-text-muted" data-testid="remove-why">{removeBlocked}</span>}
              </div>
            )}

            {visible.length === 0 ? (
              <EmptyState icon={Package} title="No Apps Found" description="Try adjusting your filters or run a new scan." />
            ) : (
              <ul className="space-y-2" aria-label="Apps">
                {visible.map((app, index) => (
                  <motion.li
                    key={app.id}
                    initial={{ opacity: 0 }}
                    animate={{ opacity: 1 }}
                    transition={{ delay: index * 0.02 }}
                    className="kesta-card-sm"
                    data-testid={`app-${app.id}`}
                    data-selected={app.selected}
                  >
                    <div className="flex items-center gap-3">
                      <input
                        type="checkbox"
                        className="accent-kesta-accent"
                        aria-label={`Select ${app.name}`}
                        checked={app.selected}
                        disabled={!canToggle(app)}
                        onChange={() => toggleApp(app.id)}
                      />
                      <button
                        type="button"
                        className="flex min-w-0 flex-1 items-center gap-3 text-left"
                        aria-expanded={expandedItem === app.id}
                        onClick={() => setExpandedItem((cur) => (cur === app.id ? null : app.id))}
                      >
                        <Package className="h-5 w-5 shrink-0 text-kesta-text-muted" aria-hidden />
                        <span className="min-w-0 flex-1">
                          <span className="flex flex-wrap items-center gap-2">
                            <span className="font-medium">{app.name}</span>
                            <span className={categoryBadge[app.category] ?? 'kesta-badge-dim'}>{app.category}</span>
                            <RiskBadge risk={app.risk} />
                            {!app.safeToRemove && <span className="kesta-badge-error">Not Safe</span>}
                          </span>
                          <span className="block truncate text-body-sm text-kesta-text-muted">{app.description}</span>
                        </span>
                        <span className="font-mono text-xs text-kesta-text-muted">{app.size}</span>
                        <ChevronDown
                          className={clsx('h-4 w-4 shrink-0 transition-transform', expandedItem === app.id && 'rotate-180')}
                          aria-hidden
                        />
                      </button>
                    </div>
                    {expandedItem === app.id && (
                      <dl className="mt-3 grid gap-2 border-t pt-3 text-body-sm sm:grid-cols-3">
                        <div>
                          <dt className="text-kesta-text-muted">Package Name:</dt>
                          <dd className="font-mono text-xs">{app.packageName}</dd>
                        </div>
                        <div>
                          <dt className="text-kesta-text-muted">Size:</dt>
                          <dd>{app.size}</dd>
                        </div>
                        <div>
                          <dt className="text-kesta-text-muted">Risk Level:</dt>
                          <dd className={riskTone[app.risk]}>{app.risk}</dd>
                        </div>
                        <p className={clsx('flex items-center gap-2 sm:col-span-3', app.safeToRemove ? 'text-kesta-success' : 'text-kesta-warning')}>
                          {app.safeToRemove ? <CheckCircle className="h-4 w-4" aria-hidden /> : <AlertTriangle className="h-4 w-4" aria-hidden />}
                          {app.safeToRemove
                            ? 'Safe to remove - no system dependencies'
                            : 'Not recommended - may break system features or dependencies'}
                        </p>
                      </dl>
                    )}
                  </motion.li>
                ))}
              </ul>
            )}
          </div>
        ))}

      {activeTab === 'presets' && (
        <div className="kesta-grid-2">
          {DEBLOAT_PRESETS.map((preset, index) => {
            const Icon = PRESET_ICONS[preset.icon];
            const picked = presetSelection(presetBase, preset);
            return (
              <motion.section
                key={preset.id}
                initial={{ opacity: 0, y: 6 }}
                animate={{ opacity: 1, y: 0 }}
                transition={{ delay: index * 0.1 }}
                className={clsx('kesta-card space-y-3', preset.recommended && 'ring-2 ring-kesta-accent')}
                aria-label={preset.name}
              >
                <div className="flex items-start gap-3">
                  <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
                    <Icon className="h-5 w-5 text-kesta-accent" aria-hidden />
                  </span>
                  <div className="min-w-0 flex-1">
                    <div className="flex flex-wrap items-center gap-2">
                      <h2 className="font-semibold">{preset.name}</h2>
                      {preset.recommended && <span className="kesta-badge-accent">Recommended</span>}
                    </div>
                    <p className="text-xs text-kesta-text-muted" data-testid={`preset-count-${preset.id}`}>
                      {picked.length} apps selected
                    </p>
                  </div>
                </div>
                <p className="text-body-sm text-kesta-text-muted">{preset.description}</p>
                <div className="flex flex-wrap gap-1.5">
                  {picked
                    .slice(0, 5)
                    .map((a) => (
                      <span key={a.id} className="kesta-badge-info">
                        {a.name}
                      </span>
                    ))}
                  {picked.length > 5 && (
                    <span className="kesta-badge-dim">+{picked.length - 5} more</span>
                  )}
                </div>
                <button type="button" className="kesta-btn-primary w-full" disabled={!isAdmin || loading} onClick={() => usePreset(preset)}>
                  Apply Preset
                </button>
                {!isAdmin && <p className="text-center text-xs text-kesta-warning">Requires administrator privileges</p>}
              </motion.section>
            );
          })}
        </div>
      )}

      {activeTab === 'history' && (
        <EmptyState
          icon={History}
          title="No Removals Recorded"
          description="Quillbright removes no app packages, so there is no removal to list."
        />
      )}

      {activeTab === 'reinstall' && (
        <div className="space-y-4">
          <section className="kesta-card flex items-start gap-3 border-kesta-info/30 bg-kesta-info/5" aria-label="Reinstall Removed Apps">
            <Info className="mt-0.5 h-5 w-5 shrink-0 text-kesta-info" aria-hidden />
            <div>
              <h2 className="font-semibold">Reinstall Removed Apps</h2>
              <p className="text-body-sm text-kesta-text-muted">
                Apps removed from Windows can be reinstalled from the Microsoft Store or via PowerShell.
              </p>
            </div>
          </section>
          <EmptyState
            icon={Package}
            title="No Removed Apps"
            description="Quillbright has removed no app, so there is nothing of its own to reinstall."
          />
        </div>
      )}
    </div>
  );
}
