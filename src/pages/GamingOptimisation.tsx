import clsx from 'clsx';
import { motion } from 'framer-motion';
import { Gamepad2, Layers, Package, RefreshCw, RotateCcw, Settings, Zap } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useLatestRequest } from '../api/latestRequest';
import RefreshButton from '../components/kit/RefreshButton';
import { useNotify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import TweakListCard from '../features/tweaks/TweakListCard';
import TweakRow from '../features/tweaks/TweakRow';
import { runNotice } from '../features/tweaks/runNotice';
import { runTweaks } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import type { Catalogue } from '../features/tweaks/tweakRules';
import EmptyState from '../components/ui/EmptyState';
import PageHeader from '../components/ui/PageHeader';
import Switch from '../components/ui/Switch';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import {
  EXPECTED_IMPACT,
  GAME_MODE_TWEAK,
  GAMING_PROFILES,
  GAMING_TWEAKS,
  NO_GAMES_LIMIT,
  NO_GAMES_TEXT,
  ONE_CLICK_IDS,
  OVERVIEW_FEATURES,
  QUICK_ACTIONS_UNAVAILABLE,
  type GamingProfile,
  type OverviewFeature,
} from './GamingOptimisation.data';

type TabId = 'overview' | 'tweaks' | 'games' | 'profiles';

const TABS: readonly TabItem<TabId>[] = [
  { id: 'overview', label: 'Overview', icon: Gamepad2 },
  { id: 'tweaks', label: 'Gaming Tweaks', icon: Settings },
  { id: 'games', label: 'Installed Games', icon: Package },
  { id: 'profiles', label: 'Profiles', icon: Layers },
];


interface InstalledGame {
  name: string;
  launcher: string;
}

// No launcher library is read yet; these stand where that reading will go.
async function detectSteamGames(): Promise<InstalledGame[]> {
  return [];
}
async function detectEpicGames(): Promise<InstalledGame[]> {
  return [];
}

// The same height for every feature card's switch and its note, so the
// switches line up across the row.
// A card's control sits last, under its lines, so that the switches of a
// row of cards (which share one height) line up along the bottom.
const CONTROL_BLOCK = 'space-y-1';

export default function GamingOptimisation() {
  const notify = useNotify();
  const [activeTab, setActiveTab] = useState<TabId>('overview');
  const tweaks = useTweaks();
  const { isBusy, run } = useBusyIds();

  const [installedGames, setInstalledGames] = useState<InstalledGame[]>([]);
  const [scanning, setScanning] = useState(false);
  const scans = useLatestRequest();

  const detectGames = useCallback(async () => {
    const request = scans.begin();
    const found: InstalledGame[] = [];
    for (const detect of [detectSteamGames, detectEpicGames]) {
      try {
        found.push(...(await detect()));
      } catch {
        // One launcher that cannot be read must not hide the others.
      }
    }
    if (request.isCurrent()) setInstalledGames(found);
  }, [scans]);
  useEffect(() => {
    void detectGames();
  }, [detectGames]);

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
  const applyEach = async (ids: readonly string[], title: string, tail: string) => {
    const outcome = await runTweaks(ids, true, { stopOnFailure: false, skipInPlace: true });
    const { type, message } = runNotice(outcome, ids.length, tail);
    notify[type](title, message);
  };

  const oneClick = () =>
    run('one-click', () => applyEach(ONE_CLICK_IDS, 'Gaming Mode Applied', 'Restart recommended.'));

  const applyProfile = (profile: GamingProfile) =>
    run(`profile:${profile.name}`, () => applyEach(profile.tweakIds, `${profile.name} Profile Applied`, 'Restart may be required.'));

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
              disabled={!tweaks.read || isBusy('one-click')}
              aria-busy={isBusy('one-click') || undefined}
            >
              <Zap className="h-4 w-4" aria-hidden />
              One-Click Gaming Mode
            </button>
          </>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={setActiveTab} label="Gaming sections" />

      {activeTab === 'overview' && <OverviewTab catalogue={tweaks.catalogue} read={tweaks.read} />}
      {activeTab === 'tweaks' && <TweakListCard title="Gaming Tweaks" entries={GAMING_TWEAKS} />}
      {activeTab === 'games' && (
        <GamesTab games={installedGames} scanning={scanning} onScan={() => void scanAgain()} />
      )}
      {activeTab === 'profiles' && (
        <div className="kesta-grid-3">
          {GAMING_PROFILES.map((profile, i) => (
            <motion.div
              key={profile.name}
              className="kesta-card flex flex-col gap-3"
              initial={{ opacity: 0, y: 10 }}
              animate={{ opacity: 1, y: 0 }}
              transition={{ delay: i * 0.1 }}
              data-testid="gaming-profile"
            >
              <span className="flex h-14 w-14 items-center justify-center rounded-xl bg-kesta-accent/10">
                <profile.icon className="h-7 w-7 text-kesta-accent" aria-hidden />
              </span>
              <h2 className="text-heading-md font-semibold">{profile.name}</h2>
              <p className="flex-1 text-body-sm text-kesta-text-muted">{profile.description}</p>
              <button
                type="button"
                className="kesta-btn-secondary w-full"
                onClick={() => void applyProfile(profile)}
                disabled={!tweaks.read || isBusy(`profile:${profile.name}`)}
                aria-busy={isBusy(`profile:${profile.name}`) || undefined}
                aria-label={`Apply Profile ${profile.name}`}
              >
                <Settings className="h-4 w-4" aria-hidden />
                Apply Profile
              </button>
            </motion.div>
          ))}
        </div>
      )}
    </div>
  );
}

function OverviewTab({ catalogue, read }: { catalogue: Catalogue; read: boolean }) {
  return (
    <div className="space-y-6">
      <div className="kesta-grid-3">
        {OVERVIEW_FEATURES.map((feature, i) => (
          <motion.div
            key={feature.id}
            className="kesta-card flex flex-col gap-3"
            initial={{ opacity: 0, y: 10 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: i * 0.1 }}
            data-testid={`feature-${feature.id}`}
          >
            <div className="flex items-start justify-between gap-2">
              <span className="flex h-12 w-12 items-center justify-center rounded-xl bg-kesta-accent/10">
                <feature.icon className="h-6 w-6 text-kesta-accent" aria-hidden />
              </span>
              {feature.recommended && <span className="kesta-badge-accent">Recommended</span>}
            </div>
            <h2 className="text-heading-sm font-semibold">{feature.title}</h2>
            <p className="flex-1 text-body-sm text-kesta-text-muted">{feature.description}</p>
            {feature.id === GAME_MODE_TWEAK ? (
              <div className={CONTROL_BLOCK} data-testid="game-mode-control">
                {read ? (
                  <TweakRow
                    bare
                    place="foot"
                    variant="switch"
                    catalogue={catalogue}
                    entry={{ id: GAME_MODE_TWEAK, name: feature.title, description: feature.description, requiresAdmin: feature.requiresAdmin }}
                    appliedText={() => 'Enabled Game Mode'}
                    restoredText={() => 'Disabled Game Mode'}
                    titles={{ applied: 'Game Mode', restored: 'Game Mode', applyFailed: 'Game Mode', restoreFailed: 'Game Mode' }}
                  />
                ) : (
                  <span className="text-body-sm text-kesta-text-muted">Detecting...</span>
                )}
              </div>
            ) : (
              <UnavailableControl feature={feature} />
            )}
          </motion.div>
        ))}
      </div>

      <div className="kesta-card">
        <h2 className="text-heading-md font-semibold">Quick Gaming Optimizations</h2>
        <p className="mb-4 text-body-sm text-kesta-text-muted">Apply multiple safe optimizations at once</p>
        <div className="flex flex-wrap gap-2">
          <button type="button" className="kesta-btn-primary" disabled title={QUICK_ACTIONS_UNAVAILABLE}>
            <Zap className="h-4 w-4" aria-hidden />
            Apply All Recommended
          </button>
          <button type="button" className="kesta-btn-secondary" disabled title={QUICK_ACTIONS_UNAVAILABLE}>
            <Settings className="h-4 w-4" aria-hidden />
            Custom Selection
          </button>
          <button type="button" className="kesta-btn-ghost" disabled title={QUICK_ACTIONS_UNAVAILABLE}>
            <RotateCcw className="h-4 w-4" aria-hidden />
            Restore Gaming Defaults
          </button>
        </div>
        <p className="mt-2 text-body-xs text-kesta-text-dim">{QUICK_ACTIONS_UNAVAILABLE}</p>
      </div>

      <div className="kesta-card">
        <h2 className="text-heading-md font-semibold">Expected Performance Impact</h2>
        <p className="mb-4 text-body-sm text-kesta-text-muted">
          Based on typical systems with gaming optimizations applied. Results vary by hardware.
        </p>
        <div className="kesta-grid-4">
          {EXPECTED_IMPACT.map((tile) => (
            <div key={tile.metric} className="rounded-xl border bg-kesta-bg/40 p-4 text-center">
              <p className="text-heading-lg font-bold text-kesta-accent">{tile.improvement}</p>
              <p className="text-body-sm">{tile.metric}</p>
              <p className="text-body-xs text-kesta-text-muted">Confidence: {tile.confidence}</p>
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}

function UnavailableControl({ feature }: { feature: OverviewFeature }) {
  return (
    <div className={CONTROL_BLOCK}>
      <p className="text-body-xs text-kesta-text-dim">{feature.unavailable}</p>
      <div className="flex items-center gap-3">
        <Switch checked={false} onChange={() => undefined} label={feature.title} disabled />
        <span className="text-body-sm text-kesta-text-muted" data-testid={`${feature.id}-state`}>
          Not available
        </span>
      </div>
    </div>
  );
}

function GamesTab({ games, scanning, onScan }: { games: InstalledGame[]; scanning: boolean; onScan: () => void }) {
  const scanButton = (
    <button type="button" className="kesta-btn-primary" onClick={onScan} disabled={scanning}>
      <RefreshCw className={clsx('h-4 w-4', scanning && 'animate-spin')} aria-hidden />
      {scanning ? 'Scanning...' : 'Scan Again'}
    </button>
  );
  if (games.length === 0) {
    return (
      <div className="kesta-card">
        <EmptyState
          icon={Package}
          title="No Games Detected"
          description={
            <>
              {NO_GAMES_TEXT}
              <span className="mt-2 block text-kesta-text-dim">{NO_GAMES_LIMIT}</span>
            </>
          }
          action={scanButton}
        />
      </div>
    );
  }
  return (
    <div className="kesta-card space-y-2">
      {games.map((game) => (
        <div key={`${game.launcher}:${game.name}`} className="flex items-center justify-between rounded-xl border p-3">
          <span>{game.name}</span>
          <span className="kesta-badge-info">{game.launcher}</span>
        </div>
      ))}
      {scanButton}
    </div>
  );
}
