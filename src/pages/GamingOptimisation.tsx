import { Gamepad2, Layers, Package, Settings, Zap } from 'lucide-react';
import { useState } from 'react';
import { useLatestRead } from '../api/useLatestRead';
import RefreshButton from '../components/kit/RefreshButton';
import { useNotify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import CatalogueFailure, { CATALOGUE_UNREAD_TITLE } from '../features/tweaks/CatalogueFailure';
import TweakListCard from '../features/tweaks/TweakListCard';
import { runNotice } from '../features/tweaks/runNotice';
import { runTweaks } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import PageHeader from '../components/ui/PageHeader';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { GAMING_TWEAKS, ONE_CLICK_IDS, type GamingProfile } from './GamingOptimisation.data';
import { type InstalledGame, readInstalledGames } from './gaming/installedGames';
import OverviewTab from './gaming/OverviewTab';
import GamesTab from './gaming/GamesTab';
import ProfilesTab from './gaming/ProfilesTab';

type TabId = 'overview' | 'tweaks' | 'games' | 'profiles';

const TABS: readonly TabItem<TabId>[] = [
  { id: 'overview', label: 'Overview', icon: Gamepad2 },
  { id: 'tweaks', label: 'Gaming Tweaks', icon: Settings },
  { id: 'games', label: 'Installed Games', icon: Package },
  { id: 'profiles', label: 'Profiles', icon: Layers },
];

export default function GamingOptimisation() {
  const notify = useNotify();
  const [activeTab, setActiveTab] = useState<TabId>('overview');
  const tweaks = useTweaks();
  const { isBusy, run } = useBusyIds();

  const { value: installedGames, reload: detectGames } = useLatestRead(readInstalledGames, [] as InstalledGame[]);
  const [scanning, setScanning] = useState(false);

  const scanAgain = async () => {
    setScanning(true);
    try {
      await detectGames();
    } finally {
      setScanning(false);
    }
    notify.success('Scan Complete', 'Game detection finished.');
  };

  // Entries the catalogue lacks and entries already in place are not sent;
  // the notice counts each kind, so a run that changed little says so.
  const applyEach = async (ids: readonly string[], subject: string, tail: string) => {
    const outcome = await runTweaks(ids, true, { stopOnFailure: false, subject });
    const { type, title, message } = runNotice(outcome, subject, { tail });
    notify[type](title, message);
  };

  const oneClick = () =>
    run('one-click', () => applyEach(ONE_CLICK_IDS, 'Gaming Mode', 'Restart recommended.'));

  const applyProfile = (profile: GamingProfile) =>
    run(`profile:${profile.name}`, () => applyEach(profile.tweakIds, `${profile.name} Profile`, 'Restart may be required.'));

  return (
    <div className="space-y-6">
      <PageHeader
        title="Gaming Optimisation"
        subtitle="Optimize Windows for the best gaming experience"
        actions={
          <>
            <RefreshButton onRefresh={tweaks.reload} busy={tweaks.loading} />
            <button
              type="button"
              className="kesta-btn-primary"
              onClick={() => void oneClick()}
              disabled={!tweaks.read || tweaks.error !== null || isBusy('one-click')}
              title={tweaks.error !== null ? CATALOGUE_UNREAD_TITLE : undefined}
              aria-busy={isBusy('one-click') || undefined}
            >
              <Zap className="h-4 w-4" aria-hidden />
              One-Click Gaming Mode
            </button>
          </>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={setActiveTab} label="Gaming sections" />

      {activeTab === 'overview' && <OverviewTab catalogue={tweaks.catalogue} read={tweaks.read} failed={tweaks.error !== null} />}
      {activeTab === 'tweaks' && <TweakListCard title="Gaming Tweaks" entries={GAMING_TWEAKS} />}
      {activeTab === 'games' && (
        <GamesTab games={installedGames} scanning={scanning} onScan={() => void scanAgain()} />
      )}
      {activeTab === 'profiles' && tweaks.error !== null && <CatalogueFailure />}
      {activeTab === 'profiles' && tweaks.error === null && (
        <ProfilesTab read={tweaks.read} isBusy={isBusy} onApply={(profile) => void applyProfile(profile)} />
      )}
    </div>
  );
}
