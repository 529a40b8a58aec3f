import clsx from 'clsx';
import { motion } from 'framer-motion';
import {
  Activity,
  AlertTriangle,
  ArrowRight,
  CheckCircle,
  Cpu,
  HardDrive,
  MemoryStick,
  Monitor,
  XCircle,
  type LucideIcon,
} from 'lucide-react';
import { Suspense, lazy, memo, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useShallow } from 'zustand/react/shallow';
import { seriesColor } from '../components/kit/chartStyle';
import RefreshButton from '../components/kit/RefreshButton';
import RetryCard from '../components/kit/RetryCard';
import PageHeader from '../components/ui/PageHeader';
import ProgressBar from '../components/ui/ProgressBar';
import Spinner from '../components/ui/Spinner';
import { clockText, gbOfText, gbText, temperatureText } from '../lib/format';
import type { SystemInfo } from '../api/types';
import type { UsagePoint } from '../store/usageHistory';
import { cpuUsage, gpuUsage, ramUsage, storageUsage, toneBg, toneText, usageTone } from '../lib/usage';
import { refreshSystemInfo, useSnapshotPoller, useSnapshotStore } from '../store/snapshotStore';
import { useUsageHistory } from '../store/usageHistory';
import { CHART_STEP_MS, HEALTH_LIMITS, HISTORY_SPAN_MS, REFRESH_MS, linkCards, quickActions } from './Dashboard.data';
import { osLabel } from '../lib/osLabel';

const DashboardChart = lazy(() => import('./DashboardChart'));

const tileBg = { error: 'bg-kesta-error/10', warning: 'bg-kesta-warning/10', success: 'bg-kesta-success/10' } as const;

// Each part of the page reads from the snapshot only the texts and figures
// it shows, compared one by one: a poll that changes none of them redraws
// nothing.
function useReading<T extends readonly unknown[]>(pick: (info: SystemInfo | null) => T): T {
  return useSnapshotStore(useShallow((s) => pick(s.systemInfo)));
}

function cutName(name: string, max: number): string {
  return name.length > max ? `${name.slice(0, max)}...` : name;
}

type Card = 'CPU Usage' | 'RAM Usage' | 'GPU Usage' | 'Storage';

// The figure and footer texts of one card.
function cardReading(card: Card, info: SystemInfo | null): [number, ...string[]] {
  if (card === 'CPU Usage') {
    const cpu = info?.cpu;
    if (!cpu) return [cpuUsage(info)];
    const parts = [`${cpu.cores ?? 0}C / ${cpu.threads ?? 0}T`];
    const clock = clockText(cpu.clockSpeed);
    if (clock) parts.push(clock);
    const cpuHeat = temperatureText(cpu.temperature);
    if (cpuHeat) parts.push(cpuHeat);
    return [cpuUsage(info), ...parts];
  }
  if (card === 'RAM Usage') {
    const memory = info?.memory;
    if (!memory) return [ramUsage(info)];
    return [ramUsage(info), gbOfText(memory.used, memory.total), `Available: ${gbText(memory.available)}`];
  }
  if (card === 'GPU Usage') {
    const gpu = info?.gpu?.[0];
    if (!gpu) return [gpuUsage(info)];
    const parts = [cutName(gpu.name ?? '', 20)];
    const gpuHeat = temperatureText(gpu.temperature);
    if (gpuHeat) parts.push(gpuHeat);
    if (typeof gpu.memoryTotal === 'number' && gpu.memoryTotal > 0) {
      parts.push(`VRAM: ${gbOfText(gpu.memoryUsed, gpu.memoryTotal)}`);
    }
    return [gpuUsage(info), ...parts];
  }
  const volume = info?.storage?.[0];
  return [storageUsage(info), `Used: ${gbText(volume?.used)}`, `Free: ${gbText(volume?.available)}`];
}

const StatCard = memo(function StatCard({ label, icon: Icon, delay }: { label: Card; icon: LucideIcon; delay: number }) {
  const [value, ...footer] = useReading((info) => cardReading(label, info));
  const tone = usageTone(value);
  return (
    <motion.div
      className="kesta-stat-card min-w-0"
      initial={{ opacity: 0, y: 12 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ delay }}
      data-testid={`stat-${label}`}
      data-tone={tone}
    >
      <div className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          <p className="text-body-sm text-kesta-text-muted">{label}</p>
          <p className={clsx('mt-1 font-mono text-display-sm font-bold tabular-nums', toneText[tone])} data-testid="stat-value">
            {value.toFixed(1)}%
          </p>
        </div>
        <span className={clsx('flex h-11 w-11 shrink-0 items-center justify-center rounded-xl', tileBg[tone])}>
          <Icon className={clsx('h-5 w-5', toneText[tone])} aria-hidden />
        </span>
      </div>
      <ProgressBar percent={value} className="mt-4" barClassName={toneBg[tone]} label={label} />
      <div className="mt-3 flex min-h-[1.25rem] flex-wrap gap-x-3 gap-y-1 text-xs text-kesta-text-muted" data-testid="stat-footer">
        {footer.map((part, i) => (
          <span key={i}>{part}</span>
        ))}
      </div>
    </motion.div>
  );
});

function InfoRow({ label, value, className }: { label: string; value: string; className?: string }) {
  return (
    <div className="flex items-center justify-between gap-4 border-b border-kesta-border/50 py-2 last:border-b-0">
      <span className="shrink-0 text-body-sm text-kesta-text-muted">{label}</span>
      <span className="min-w-0 break-words text-right text-body-sm" data-testid={`info-${label}`}>
        {className ? <span className={className}>{value}</span> : value}
      </span>
    </div>
  );
}

const SystemInformation = memo(function SystemInformation() {
  const [os, architecture, board, bios, adapter, ip, status] = useReading((info) => {
    const b = info?.motherboard;
    const n = info?.network;
    return [
      osLabel(info?.os),
      info?.os?.architecture ?? '',
      b ? `${b.manufacturer ?? ''} ${b.model ?? ''}`.trim() : '',
      b?.biosVersion ?? '',
      n?.adapter ?? '',
      n?.ip ?? '',
      n?.status ?? '',
    ] as const;
  });
  return (
    <section className="kesta-card min-w-0" aria-label="System Information">
      <h2 className="mb-4 text-heading-md font-semibold">System Information</h2>
      <InfoRow label="OS" value={os} />
      <InfoRow label="Architecture" value={architecture} />
      <InfoRow label="Motherboard" value={board} />
      <InfoRow label="BIOS" value={bios} />
      <InfoRow label="Network" value={adapter} />
      <InfoRow label="IP Address" value={ip} />
      <InfoRow label="Status" value={status} className={status === 'Connected' ? 'text-kesta-success' : 'text-kesta-error'} />
    </section>
  );
});

// Same height as the chart, so the page does not move when it arrives.
function ChartPlaceholder() {
  return <div className="h-64 rounded-xl bg-kesta-bg/40" data-testid="usage-history-placeholder" aria-hidden />;
}

// True from the frame after the first one the page drew: the chart and its
// library are asked for only once the cards are on screen.
function useAfterFirstPaint(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPainted(true), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  return painted;
}

// The chart's points, moved on only when a new snapshot arrives (or while
// the chart has none yet). The sampler's clock and the poll's clock are not
// in step, so drawing each new chart point at once would make the window
// draw twice per reading; a software-drawn window pays for every frame of
// that, idle or not. Held back this way, the chart and the cards change in
// one frame, and the chart is never more than one reading behind.
function usePointsWithReadings(points: UsagePoint[]): UsagePoint[] {
  const reading = useSnapshotStore((s) => s.systemInfo);
  const held = useRef({ reading, points });
  if (held.current.reading !== reading || held.current.points.length === 0) held.current = { reading, points };
  return held.current.points;
}

const UsageHistory = memo(function UsageHistory() {
  const points = usePointsWithReadings(useUsageHistory(HISTORY_SPAN_MS, CHART_STEP_MS));
  const painted = useAfterFirstPaint();
  return (
    <section className="kesta-card min-w-0" aria-label="Usage History">
      <h2 className="mb-4 flex items-center gap-2 text-heading-md font-semibold">
        <Activity className="h-5 w-5 text-kesta-accent" aria-hidden />
        Usage History
      </h2>
      {painted ? (
        <Suspense fallback={<ChartPlaceholder />}>
          <DashboardChart points={points} />
        </Suspense>
      ) : (
        <ChartPlaceholder />
      )}
      <div className="mt-3 flex gap-4 text-xs text-kesta-text-muted">
        {(['cpu', 'ram', 'gpu'] as const).map((key) => (
          <span key={key} className="flex items-center gap-1.5">
            <span className="h-3 w-3 rounded-sm" style={{ background: seriesColor[key] }} aria-hidden />
            {key.toUpperCase()}
          </span>
        ))}
      </div>
    </section>
  );
});

function HealthLine({ tone, text }: { tone: 'success' | 'warning' | 'error'; text: string }) {
  const Icon = tone === 'success' ? CheckCircle : tone === 'warning' ? AlertTriangle : XCircle;
  return (
    <li
      className={clsx(
        'flex items-center gap-3 rounded-xl border p-3 text-body-sm',
        tone === 'warning' && 'border-kesta-warning/30',
        tone === 'error' && 'border-kesta-error/30',
      )}
      data-testid="health-line"
      data-tone={tone}
    >
      <Icon className={clsx('h-4 w-4 shrink-0', toneText[tone])} aria-hidden />
      {text}
    </li>
  );
}

const SystemHealth = memo(function SystemHealth() {
  const [cpuHigh, ramHigh, diskLow] = useReading((info) => [
    cpuUsage(info) > HEALTH_LIMITS.cpu,
    ramUsage(info) > HEALTH_LIMITS.ram,
    storageUsage(info) > HEALTH_LIMITS.storage,
  ]);
  const concerns: { tone: 'warning' | 'error'; text: string }[] = [];
  if (cpuHigh) concerns.push({ tone: 'warning', text: 'High CPU usage detected' });
  if (ramHigh) concerns.push({ tone: 'warning', text: 'High memory usage' });
  if (diskLow) concerns.push({ tone: 'error', text: 'Low disk space' });
  return (
    <section className="kesta-card min-w-0" aria-label="System Health">
      <h2 className="mb-4 text-heading-md font-semibold">System Health</h2>
      <ul className="space-y-2">
        {/* "Running normally" is said only when no reading below says otherwise. */}
        {concerns.length === 0 && <HealthLine tone="success" text="System running normally" />}
        {concerns.map((c) => (
          <HealthLine key={c.text} tone={c.tone} text={c.text} />
        ))}
        {concerns.length === 0 && <HealthLine tone="success" text="All systems optimal" />}
      </ul>
    </section>
  );
});

// Links and quick actions never change with the snapshot.
const Shortcuts = memo(function Shortcuts() {
  const navigate = useNavigate();
  return (
    <div className="grid grid-cols-1 gap-4 xl:grid-cols-3">
        {linkCards.map((card) => (
          <button
            key={card.to}
            type="button"
            className="kesta-card kesta-card-hover min-w-0 text-left"
            onClick={() => navigate(card.to)}
          >
            <div className="flex items-center gap-3">
              <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
                <card.icon className="h-5 w-5 text-kesta-accent" aria-hidden />
              </span>
              <div className="min-w-0 flex-1">
                <p className="font-semibold">{card.title}</p>
                <p className="text-xs text-kesta-text-muted">{card.line}</p>
              </div>
              <ArrowRight className="h-4 w-4 shrink-0 text-kesta-text-dim" aria-hidden />
            </div>
            <p className="mt-3 text-body-sm text-kesta-text-muted">{card.text}</p>
          </button>
        ))}
    </div>
  );
});

const QuickActions = memo(function QuickActions() {
  const navigate = useNavigate();
  return (
    <section className="kesta-card min-w-0" aria-label="Quick Actions">
      <h2 className="mb-4 text-heading-md font-semibold">Quick Actions</h2>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        {quickActions.map((action) => (
          <button
            key={action.to}
            type="button"
            className="flex min-w-0 items-center gap-3 rounded-xl border bg-kesta-bg/40 p-3 text-left transition-colors hover:border-kesta-border-hover hover:bg-kesta-panel-hover"
            onClick={() => navigate(action.to)}
          >
            <action.icon className="h-5 w-5 shrink-0 text-kesta-accent" aria-hidden />
            <span className="min-w-0">
              <span className="block break-words text-body-sm font-medium">{action.title}</span>
              <span className="block break-words text-xs text-kesta-text-muted">{action.line}</span>
            </span>
          </button>
        ))}
      </div>
    </section>
  );
});

export default function Dashboard() {
  const isLoading = useSnapshotStore((st) => st.isLoading);
  const error = useSnapshotStore((st) => st.error);
  // A new snapshot every few seconds while the page is shown; the history
  // is the shared one, a point per second of the snapshot held.
  useSnapshotPoller(REFRESH_MS);

  if (isLoading) return <Spinner label="Reading system information" />;

  if (error) return <RetryCard heading="Failed to load system info" message={error} onRetry={() => void refreshSystemInfo()} />;

  // Four tiles in a row only where each keeps room for its figure and
  // footer; two by two below that (the sidebar takes 288 px at 1024).
  return (
    <div className="space-y-6">
      <PageHeader
        title="Dashboard"
        subtitle="Real-time system overview and quick actions"
        actions={<RefreshButton onRefresh={refreshSystemInfo} />}
      />

      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-4" data-testid="stat-tiles">
        <StatCard label="CPU Usage" icon={Cpu} delay={0.1} />
        <StatCard label="RAM Usage" icon={MemoryStick} delay={0.2} />
        <StatCard label="GPU Usage" icon={Monitor} delay={0.3} />
        <StatCard label="Storage" icon={HardDrive} delay={0.4} />
      </div>

      <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
        <UsageHistory />
        <SystemInformation />
      </div>

      <Shortcuts />

      <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
        <QuickActions />
        <SystemHealth />
      </div>
    </div>
  );
}
