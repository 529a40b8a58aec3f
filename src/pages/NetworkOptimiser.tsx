import { Activity } from 'lucide-react';
import { useCallback, useMemo, useState } from 'react';
import RefreshButton from '../components/kit/RefreshButton';
import { controlState } from '../features/tweaks/tweakStore';
import CatalogueFailure from '../features/tweaks/CatalogueFailure';
import { useTweaks } from '../features/tweaks/useTweaks';
import PageHeader from '../components/ui/PageHeader';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { useAppStore } from '../store/appStore';
import { refreshSystemInfo, selectIsLoading, useSnapshotStore, type SnapshotState } from '../store/snapshotStore';
import { networkTweaks } from './NetworkOptimiser.data';
import AdaptersTab from './network/AdaptersTab';
import DiagnosticsTab from './network/DiagnosticsTab';
import DnsTab from './network/DnsTab';
import OverviewTab from './network/OverviewTab';
import TweaksTab from './network/TweaksTab';

type TabId = 'overview' | 'adapters' | 'tweaks' | 'dns' | 'diagnostics';

const tabs: TabItem<TabId>[] = [
  { id: 'overview', label: 'Overview' },
  { id: 'adapters', label: 'Adapters' },
  { id: 'tweaks', label: 'TCP/IP Tweaks' },
  { id: 'dns', label: 'DNS Settings' },
  { id: 'diagnostics', label: 'Diagnostics' },
];

const selectNetwork = (s: SnapshotState) => s.systemInfo?.network ?? null;

// What Windows says about the connection now: a Rescan, and the read after
// a DNS change, never show a reading kept from before (another program may
// have changed the servers since).
const readConnection = () => refreshSystemInfo({ freshNetwork: true });

export default function NetworkOptimiser() {
  const network = useSnapshotStore(selectNetwork);
  const snapshotLoading = useSnapshotStore(selectIsLoading);
  const isAdmin = useAppStore((s) => s.isAdmin);
  const { catalogue, read, error, reload } = useTweaks();
  const tweaksLoading = !read;
  const [activeTab, setActiveTab] = useState<TabId>('overview');
  const [runAsked, setRunAsked] = useState(false);
  const takeRun = useCallback(() => setRunAsked(false), []);

  // Applied as the catalogue reads it; an entry it lacks never is.
  const isOn = (id: string) => {
    const kind = controlState(catalogue, id).kind;
    return kind === 'restore' || kind === 'at-default';
  };
  const activeCount = networkTweaks.filter((t) => isOn(t.id)).length;
  // Counted among the entries the catalogue has.
  const availableCount = networkTweaks.filter((t) => controlState(catalogue, t.id).kind !== 'unavailable').length;

  // What Windows reports it uses; the DNS tab shows only these.
  const live = useMemo(
    () => (Array.isArray(network?.dns) ? network.dns.filter((d): d is string => typeof d === 'string') : []),
    [network],
  );

  const runChecks = () => {
    setActiveTab('diagnostics');
    setRunAsked(true);
  };

  return (
    <div className="space-y-6">
      <PageHeader
        title="Network Optimiser"
        subtitle="TCP tuning, DNS optimization, QoS, and adapter settings"
        actions={
          <>
            <RefreshButton
              label="Rescan"
              busy={tweaksLoading}
              onRefresh={() => Promise.all([reload(), readConnection()])}
            />
            <button type="button" className="kesta-btn-primary" onClick={runChecks}>
              <Activity className="h-4 w-4" aria-hidden />
              Run Connection Checks
            </button>
          </>
        }
      />
      <Tabs tabs={tabs} active={activeTab} onChange={setActiveTab} label="Network sections" />

      {activeTab === 'overview' && (
        <OverviewTab
          network={network}
          snapshotLoading={snapshotLoading}
          tweaksLoading={tweaksLoading}
          tweaksFailed={error !== null}
          catalogue={catalogue}
          isOn={isOn}
          tweaksActive={tweaksLoading ? '…' : error !== null ? 'Not read' : `${activeCount}/${availableCount}`}
        />
      )}
      {activeTab === 'adapters' && <AdaptersTab network={network} loading={snapshotLoading} />}
      {activeTab === 'tweaks' && (error !== null && !tweaksLoading ? <CatalogueFailure /> : <TweaksTab loading={tweaksLoading} catalogue={catalogue} isOn={isOn} />)}
      {activeTab === 'dns' && (
        <DnsTab
          isAdmin={isAdmin}
          servers={live}
          onChanged={readConnection}
        />
      )}
      {activeTab === 'diagnostics' && <DiagnosticsTab runAsked={runAsked} onRunTaken={takeRun} />}
    </div>
  );
}
