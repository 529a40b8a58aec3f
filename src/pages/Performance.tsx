import clsx from 'clsx';
import { motion } from 'framer-motion';
import { Cpu, Database, Gauge, Layers, Loader2, Maximize2, Minimize2, RotateCcw, SlidersHorizontal, TrendingUp, Zap } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatestRequest } from '../api/latestRequest';
import RefreshButton from '../components/kit/RefreshButton';
import { useNotify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import TweakListCard from '../features/tweaks/TweakListCard';
import { NOT_AVAILABLE_REASON, runnableIds } from '../features/tweaks/tweakRules';
import { runNotice } from '../features/tweaks/runNotice';
import { runTweaks } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import PageHeader from '../components/ui/PageHeader';
import ProgressBar from '../components/ui/ProgressBar';
import Spinner from '../components/ui/Spinner';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { useAppStore } from '../store/appStore';
import {
  BENCHMARK_DELAY_MS,
  BENCHMARK_DURATION_TEXT,
  BENCHMARK_HISTORY,
  OPTIMIZATION_PROFILES,
  PERFORMANCE_METRICS,
  PERFORMANCE_TWEAKS,
  SAMPLE_NOTES,
  type MetricStatus,
  type OptimizationProfile,
  type PerformanceMetric,
} from './Performance.data';

type TabId = 'metrics' | 'profiles' | 'tweaks' | 'benchmarks';

const TABS: readonly TabItem<TabId>[] = [
  { id: 'metrics', label: 'Live Metrics', icon: Gauge },
  { id: 'profiles', label: 'Profiles', icon: Layers },
  { id: 'tweaks', label: 'Individual Tweaks', icon: SlidersHorizontal },
  { id: 'benchmarks', label: 'Benchmarks', icon: TrendingUp },
];

export interface BenchmarkResult {
  score: number;
  cpuScore: number;
  memoryScore: number;
  diskScore: number;
  latencyScore: number;
  timestamp: number;
}

// The simulated benchmark's scores: uniform whole numbers, drawn
// independently (overall 8000..9999, each part 2000..2499).
export function drawBenchmark(random: () => number = Math.random, now: number = Date.now()): BenchmarkResult {
  const below = (n: number) => Math.min(n - 1, Math.floor(random() * n));
  return {
    score: 8000 + below(2000),
    cpuScore: 2000 + below(500),
    memoryScore: 2000 + below(500),
    diskScore: 2000 + below(500),
    latencyScore: 2000 + below(500),
    timestamp: now,
  };
}

// "+924" for a rise, "-233" or "0" otherwise; the last row is the baseline.
export function historyChange(score: number, older: number | undefined): { text: string; rise: boolean } | null {
  if (older === undefined) return null;
  const change = score - older;
  return change > 0 ? { text: `+${change}`, rise: true } : { text: String(change), rise: false };
}

const statusText: Record<MetricStatus, string> = {
  good: 'text-kesta-success',
  warning: 'text-kesta-warning',
  critical: 'text-kesta-error',
};
const statusTile: Record<MetricStatus, string> = {
  good: 'bg-kesta-success/10',
  warning: 'bg-kesta-warning/10',
  critical: 'bg-kesta-error/10',
};
const statusBar: Record<MetricStatus, string> = {
  good: 'bg-kesta-success',
  warning: 'bg-kesta-warning',
  critical: 'bg-kesta-error',
};
const statusBadge: Record<MetricStatus, string> = {
  good: 'kesta-badge-success',
  warning: 'kesta-badge-warning',
  critical: 'kesta-badge-error',
};

async function getPerformanceMetrics(): Promise<PerformanceMetric[]> {
  return PERFORMANCE_METRICS.map((m) => ({ ...m }));
}
async function getOptimizationProfiles(): Promise<OptimizationProfile[]> {
  return OPTIMIZATION_PROFILES.map((p) => ({ ...p }));
}

export default function Performance() {
  const tweaks = useTweaks();
  const { isBusy, run } = useBusyIds();
  const isAdmin = useAppStore((s) => s.isAdmin);
  const notify = useNotify();
  const [activeTab, setActiveTab] = useState<TabId>('metrics');
  const [metrics, setMetrics] = useState<PerformanceMetric[]>([]);
  const [profiles, setProfiles] = useState<OptimizationProfile[]>([]);
  const [loading, setLoading] = useState(true);
  const [benchmarkRunning, setBenchmarkRunning] = useState(false);
  const [benchmarkResults, setBenchmarkResults] = useState<BenchmarkResult | null>(null);

  const reads = useLatestRequest();
  const benchmarkTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(
    () => () => {
      // A run still waiting belongs to a page that is gone: no late notice.
      clearTimeout(benchmarkTimer.current);
    },
    [],
  );

  const load = useCallback(async () => {
    const request = reads.begin();
    setLoading(true);
    try {
      const [m, p] = await Promise.all([getPerformanceMetrics(), getOptimizationProfiles()]);
      if (!request.isCurrent()) return;
      setMetrics(m);
      setProfiles(p);
    } catch (err) {
      console.error('Failed to load performance data:', err);
    } finally {
      if (request.isCurrent()) setLoading(false);
    }
  }, [reads]);
  useEffect(() => {
    void load();
  }, [load]);

  // Entries the catalogue lacks are left out of the run.
  const applyProfile = (profile: OptimizationProfile) =>
    run(profile.id, async () => {
      const outcome = await runTweaks(profile.tweakIds, true, { stopOnFailure: true, skipInPlace: true });
      const { type, message } = runNotice(outcome, profile.tweakIds.length);
      if (outcome.failed > 0) {
        notify.error('Failed to Apply Profile', message);
        return;
      }
      notify[type]('Profile Applied', `${profile.name}: ${message}`);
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
      {activeTab === 'profiles' && (
        <div className="kesta-grid-2">
          {profiles.map((profile, i) => (
            <ProfileCard
              key={profile.id}
              profile={profile}
              index={i}
              isAdmin={isAdmin}
              available={tweaks.read ? runnableIds(tweaks.catalogue, profile.tweakIds).length : null}
              busy={isBusy(profile.id)}
              onApply={() => void applyProfile(profile)}
            />
          ))}
        </div>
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

function SampleNote({ text }: { text: string }) {
  return (
    <p className="rounded-lg border border-kesta-info/30 bg-kesta-info/10 px-3 py-2 text-body-xs text-kesta-info" data-testid="sample-note">
      {text}
    </p>
  );
}

function MetricsTab({ metrics }: { metrics: PerformanceMetric[] }) {
  return (
    <div className="space-y-6">
      <SampleNote text={SAMPLE_NOTES.metrics} />
      <div className="kesta-grid-3">
        {metrics.map((metric, i) => (
          <motion.div
            key={metric.name}
            className="kesta-card space-y-3"
            initial={{ opacity: 0, y: 10 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: i * 0.1 }}
            data-testid="metric-card"
          >
            <div className="flex items-start justify-between">
              <span className={clsx('flex h-12 w-12 items-center justify-center rounded-xl', statusTile[metric.status] ?? 'bg-kesta-panel-hover')}>
                <Gauge className={clsx('h-6 w-6', statusText[metric.status] ?? 'text-kesta-text-muted')} aria-hidden />
              </span>
              <span className={statusBadge[metric.status] ?? 'kesta-badge-dim'}>{metric.status.toUpperCase()}</span>
            </div>
            <h2 className="text-heading-sm font-semibold">{metric.name}</h2>
            <p className="text-body-sm text-kesta-text-muted">{metric.description}</p>
            <div className="space-y-1 text-body-sm">
              <div className="flex justify-between">
                <span className="text-kesta-text-muted">Current</span>
                <span className="font-mono">
                  {metric.value}
                  {metric.unit}
                </span>
              </div>
              <div className="flex justify-between">
                <span className="text-kesta-text-muted">Target</span>
                <span className="font-mono text-kesta-accent">
                  {metric.target}
                  {metric.unit}
                </span>
              </div>
            </div>
            <ProgressBar
              percent={metric.target > 0 ? (metric.value / metric.target) * 100 : 0}
              barClassName={statusBar[metric.status]}
              label={`${metric.name} against its target`}
            />
          </motion.div>
        ))}
      </div>
      <div className="kesta-card">
        <h2 className="mb-3 text-heading-md font-semibold">Quick Actions</h2>
        <div className="flex flex-wrap gap-2">
          <button type="button" className="kesta-btn-secondary" disabled title={SAMPLE_NOTES.quickActions}>
            <Maximize2 className="h-4 w-4" aria-hidden />
            Maximize Performance
          </button>
          <button type="button" className="kesta-btn-secondary" disabled title={SAMPLE_NOTES.quickActions}>
            <Minimize2 className="h-4 w-4" aria-hidden />
            Reduce Resource Usage
          </button>
          <button type="button" className="kesta-btn-secondary" disabled title={SAMPLE_NOTES.quickActions}>
            <Database className="h-4 w-4" aria-hidden />
            Optimize Memory
          </button>
          <button type="button" className="kesta-btn-ghost" disabled title={SAMPLE_NOTES.quickActions}>
            <RotateCcw className="h-4 w-4" aria-hidden />
            Reset to Defaults
          </button>
        </div>
        <p className="mt-2 text-body-xs text-kesta-text-dim">{SAMPLE_NOTES.quickActions}</p>
      </div>
    </div>
  );
}

function BatteryOutline({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" className={className} aria-hidden>
      <rect x="2" y="7" width="16" height="10" rx="2" />
      <line x1="22" y1="11" x2="22" y2="13" />
    </svg>
  );
}

interface ProfileCardProps {
  profile: OptimizationProfile;
  index: number;
  isAdmin: boolean;
  // How many of its entries the catalogue has; null while it is read.
  available: number | null;
  busy: boolean;
  onApply: () => void;
}

function ProfileCard({ profile, index, isAdmin, available, busy, onApply }: ProfileCardProps) {
  const Icon = profile.icon;
  const unavailable = available === 0;
  return (
    <motion.div
      className={clsx('kesta-card relative flex flex-col gap-3', profile.recommended && 'outline outline-2 outline-kesta-accent/50')}
      initial={{ opacity: 0, y: 10 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ delay: index * 0.1 }}
      data-testid={`profile-${profile.id}`}
    >
      {profile.recommended && <span className="kesta-badge-accent absolute right-4 top-4">Recommended</span>}
      <div className="flex items-center gap-3">
        <span className="flex h-14 w-14 items-center justify-center rounded-xl bg-kesta-accent/10">
          {Icon ? <Icon className="h-7 w-7 text-kesta-accent" aria-hidden /> : <BatteryOutline className="h-7 w-7 text-kesta-accent" />}
        </span>
        <div>
          <h2 className="text-heading-md font-semibold">{profile.name}</h2>
          <p className="text-body-sm text-kesta-text-muted" data-testid="profile-available">
            {profile.tweakIds.length} optimizations{available !== null && `, ${available} available`}
          </p>
        </div>
      </div>
      <p className="text-body-sm text-kesta-text-muted">{profile.description}</p>
      <div className="flex flex-wrap gap-1">
        {profile.tweakIds.slice(0, 4).map((id) => (
          <span key={id} className="kesta-badge-info">
            {id}
          </span>
        ))}
        {profile.tweakIds.length > 4 && <span className="kesta-badge-dim">+{profile.tweakIds.length - 4} more</span>}
      </div>
      <button
        type="button"
        className="kesta-btn-primary mt-auto w-full"
        disabled={!isAdmin || available === null || unavailable || busy}
        aria-busy={busy || undefined}
        onClick={onApply}
        aria-label={`Apply Profile ${profile.name}`}
      >
        <Zap className="h-4 w-4" aria-hidden />
        {unavailable ? 'Not available' : 'Apply Profile'}
      </button>
      {!isAdmin && <p className="text-center text-body-xs text-kesta-text-muted">Requires administrator privileges</p>}
      {isAdmin && unavailable && <p className="text-center text-body-xs text-kesta-text-muted">{NOT_AVAILABLE_REASON}</p>}
    </motion.div>
  );
}

function BenchmarksTab({ running, results, onStart }: { running: boolean; results: BenchmarkResult | null; onStart: () => void }) {
  const tiles: [string, number, boolean][] = results
    ? [
        ['Overall Score', results.score, true],
        ['CPU', results.cpuScore, false],
        ['Memory', results.memoryScore, false],
        ['Storage', results.diskScore, false],
        ['Latency', results.latencyScore, false],
      ]
    : [];
  return (
    <div className="space-y-6">
      <div className="kesta-card space-y-4">
        <div>
          <h2 className="text-heading-md font-semibold">Performance Benchmark</h2>
          <p className="text-body-sm text-kesta-text-muted">Measure system performance before and after optimizations</p>
        </div>
        <SampleNote text={SAMPLE_NOTES.benchmark} />
        <button type="button" className="kesta-btn-primary w-full flex-col py-4" onClick={onStart} disabled={running}>
          {running ? (
            <span className="flex items-center gap-2 text-heading-sm">
              <Loader2 className="h-5 w-5 animate-spin" aria-hidden />
              Running Benchmark...
            </span>
          ) : (
            <>
              <span className="flex items-center gap-2 text-heading-sm">
                <Zap className="h-5 w-5" aria-hidden />
                Start Benchmark
              </span>
              <span className="text-body-xs opacity-80">{BENCHMARK_DURATION_TEXT}</span>
            </>
          )}
        </button>
        {results && (
          <div className="kesta-grid-5" data-testid="benchmark-results">
            {tiles.map(([label, value, overall], i) => (
              <motion.div
                key={label}
                className="rounded-xl border bg-kesta-bg/40 p-4 text-center"
                initial={{ opacity: 0, scale: 0.9 }}
                animate={{ opacity: 1, scale: 1 }}
                transition={{ delay: i * 0.1 }}
              >
                <p className={clsx('font-mono font-bold', overall ? 'text-display-sm text-kesta-accent' : 'text-heading-lg')} data-testid={`score-${label}`}>
                  {value}
                </p>
                <p className="text-body-sm text-kesta-text-muted">{label}</p>
              </motion.div>
            ))}
          </div>
        )}
      </div>

      <div className="kesta-card space-y-3">
        <h2 className="text-heading-md font-semibold">Benchmark History</h2>
        <SampleNote text={SAMPLE_NOTES.history} />
        <table className="kesta-table w-full">
          <thead>
            <tr>
              <th>Date</th>
              <th>Score</th>
              <th>Profile</th>
              <th>Change</th>
            </tr>
          </thead>
          <tbody>
            {BENCHMARK_HISTORY.map((row, i) => {
              const change = historyChange(row.score, BENCHMARK_HISTORY[i + 1]?.score);
              return (
                <tr key={row.date}>
                  <td>{row.date}</td>
                  <td className="font-mono">{row.score}</td>
                  <td>
                    <span className="kesta-badge-info">{row.profile}</span>
                  </td>
                  <td data-testid="history-change">
                    {change ? (
                      <span className={change.rise ? 'text-kesta-success' : 'text-kesta-error'}>{change.text}</span>
                    ) : (
                      <span className="text-kesta-text-dim">Baseline</span>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
