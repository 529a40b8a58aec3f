import { Cpu, Gauge, Layers, Loader2, SlidersHorizontal, TrendingUp, Zap } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useLatestRead } from '../api/useLatestRead';
import RefreshButton from '../components/kit/RefreshButton';
import { useNotify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import CatalogueFailure from '../features/tweaks/CatalogueFailure';
import TweakListCard from '../features/tweaks/TweakListCard';
import { runnableIds } from '../features/tweaks/tweakRules';
import { runNotice } from '../features/tweaks/runNotice';
import { runTweaks } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { useAppStore } from '../store/appStore';
import {
  BENCHMARK_DELAY_MS,
  OPTIMIZATION_PROFILES,
  PERFORMANCE_METRICS,
  PERFORMANCE_TWEAKS,
  type OptimizationProfile,
  type PerformanceMetric,
} from './Performance.data';
import { drawBenchmark, type BenchmarkResult } from './performance/benchmark';
import MetricsTab from './performance/MetricsTab';
import ProfilesTab from './performance/ProfilesTab';
import BenchmarksTab from './performance/BenchmarksTab';

type TabId = 'metrics' | 'profiles' | 'tweaks' | 'benchmarks';

const TABS: readonly TabItem<TabId>[] = [
  { id: 'metrics', label: 'Live Metrics', icon: Gauge },
  { id: 'profiles', label: 'Profiles', icon: Layers },
  { id: 'tweaks', label: 'Individual Tweaks', icon: SlidersHorizontal },
  { id: 'benchmarks', label: 'Benchmarks', icon: TrendingUp },
];

async function getPerformanceMetrics(): Promise<PerformanceMetric[]> {
  return PERFORMANCE_METRICS.map((m) => ({ ...m }));
}
async function getOptimizationProfiles(): Promise<OptimizationProfile[]> {
  return OPTIMIZATION_PROFILES.map((p) => ({ ...p }));
}
async function readPerformance() {
  const [metrics, profiles] = await Promise.all([getPerformanceMetrics(), getOptimizationProfiles()]);
  return { metrics, profiles };
}

export default function Performance() {
  const tweaks = useTweaks();
  const { isBusy, run } = useBusyIds();
  const isAdmin = useAppStore((s) => s.isAdmin);
  const notify = useNotify();
  const [activeTab, setActiveTab] = useState<TabId>('metrics');
  const [benchmarkRunning, setBenchmarkRunning] = useState(false);
  const [benchmarkResults, setBenchmarkResults] = useState<BenchmarkResult | null>(null);

  const benchmarkTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(
    () => () => {
      // A run still waiting belongs to a page that is gone: no late notice.
      clearTimeout(benchmarkTimer.current);
    },
    [],
  );

  const {
    value: { metrics, profiles },
    loading,
    reload: load,
  } = useLatestRead(readPerformance, { metrics: [] as PerformanceMetric[], profiles: [] as OptimizationProfile[] }, {
    onError: (text) => console.error('Failed to load performance data:', text),
  });

  // Entries the catalogue lacks are left out of the run.
  const applyProfile = (profile: OptimizationProfile) =>
    run(profile.id, async () => {
      const outcome = await runTweaks(profile.tweakIds, true, { stopOnFailure: true, subject: 'Profile', name: profile.name });
      if (outcome.failed > 0) {
        notify.error('Failed to Apply Profile', runNotice(outcome, 'Profile').message);
        return;
      }
      const { type, title, message } = runNotice(outcome, 'Profile', { prefix: `${profile.name}: ` });
      notify[type](title, message);
      void load();
    });

  const runBenchmark = () => {
    if (benchmarkRunning) return;
    setBenchmarkRunning(true);
    setBenchmarkResults(null);
    notify.info('Benchmark Started', 'Running performance benchmark...');
    benchmarkTimer.current = setTimeout(() => {
      const result = drawBenchmark();
      setBenchmarkResults(result);
      notify.success('Benchmark Complete', `Score: ${result.score} (simulated)`);
      setBenchmarkRunning(false);
    }, BENCHMARK_DELAY_MS);
  };

  return (
    <div className="space-y-6">
      <PageHeader
        title="Performance"
        subtitle="System performance optimization and tuning"
        actions={
          <>
            <RefreshButton onRefresh={() => Promise.all([load(), tweaks.reload()])} busy={loading} />
            <button type="button" className="kesta-btn-primary" onClick={runBenchmark} disabled={benchmarkRunning}>
              {benchmarkRunning ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Zap className="h-4 w-4" aria-hidden />}
              {benchmarkRunning ? 'Running...' : 'Run Benchmark'}
            </button>
          </>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={setActiveTab} label="Performance sections" />

      {activeTab === 'metrics' && (loading ? <Spinner label="Loading metrics" /> : <MetricsTab metrics={metrics} />)}
      {activeTab === 'profiles' && tweaks.error !== null && <CatalogueFailure />}
      {activeTab === 'profiles' && tweaks.error === null && (
        <ProfilesTab
          profiles={profiles}
          isAdmin={isAdmin}
          available={(profile) => (tweaks.read ? runnableIds(tweaks.catalogue, profile.tweakIds).length : null)}
          isBusy={isBusy}
          onApply={(profile) => void applyProfile(profile)}
        />
      )}
      {activeTab === 'tweaks' && (
        <TweakListCard title="Individual Performance Tweaks" entries={PERFORMANCE_TWEAKS} icon={Cpu} compact />
      )}
      {activeTab === 'benchmarks' && (
        <BenchmarksTab running={benchmarkRunning} results={benchmarkResults} onStart={runBenchmark} />
      )}
    </div>
  );
}
