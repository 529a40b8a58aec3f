import clsx from 'clsx';
import { History, RefreshCw, Search, Zap } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { notify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import { runnableIds } from '../features/tweaks/tweakRules';
import { runTweaks } from '../features/tweaks/tweakStore';
import { reportDeclined } from '../features/tweaks/runNotice';
import { useTweaks } from '../features/tweaks/useTweaks';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { restorePointBefore } from '../features/history/restorePointBefore';
import { askConfirm } from '../lib/dialogs';
import { useAppStore } from '../store/appStore';
import {
  REMOVAL_NOT_AVAILABLE,
  REMOVAL_TWEAK_PREFIX,
  SCAN_WAIT_MS,
  bloatwareList,
  type BloatwareItem,
  type DebloatPreset,
} from './WindowsDebloat.data';
import { applyPreset, totalMegabytes } from './WindowsDebloat.logic';
import ScanTab from './windowsDebloat/ScanTab';
import PresetsTab from './windowsDebloat/PresetsTab';
import HistoryTab from './windowsDebloat/HistoryTab';
import ReinstallTab from './windowsDebloat/ReinstallTab';

type Tab = 'scan' | 'presets' | 'history' | 'reinstall';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'scan', label: 'Scan & Remove', icon: Search },
  { id: 'presets', label: 'Quick Presets', icon: Zap },
  { id: 'history', label: 'Removal History', icon: History },
  { id: 'reinstall', label: 'Reinstall Apps', icon: RefreshCw },
];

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
  const selected = items.filter((a) => a.selected);
  const total = totalMegabytes(items);

  // Removal runs only what the catalogue can do; with nothing it can do,
  // the button says so and no restore point is made.
  const removable = runnableIds(
    tweaks.catalogue,
    selected.map((a) => `${REMOVAL_TWEAK_PREFIX}${a.id}`),
  );
  // What no version can do is said first: rights would not make it work.
  const removeBlocked =
    !tweaks.read || removable.length === 0 ? REMOVAL_NOT_AVAILABLE : !isAdmin ? 'Requires administrator privileges' : null;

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
      const outcome = await runTweaks(removable, true, { stopOnFailure: true, subject: 'Removal' });
      if (reportDeclined(outcome, 'Removal')) return;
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
          <ScanTab
            items={items}
            setItems={setItems}
            filters={filters}
            setSearchQuery={setSearchQuery}
            setFilterCategory={setFilterCategory}
            setFilterRisk={setFilterRisk}
            expandedItem={expandedItem}
            setExpandedItem={setExpandedItem}
            removeBlocked={removeBlocked}
            removeDisabled={removing || isBusy('remove')}
            removeBusy={isBusy('remove')}
            onRemove={() => void removeSelected()}
          />
        ))}

      {activeTab === 'presets' && (
        <PresetsTab presetBase={presetBase} loading={loading} onUse={usePreset} />
      )}

      {activeTab === 'history' && <HistoryTab />}

      {activeTab === 'reinstall' && <ReinstallTab />}
    </div>
  );
}
