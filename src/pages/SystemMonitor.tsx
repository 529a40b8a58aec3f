import { Activity, Cpu, HardDrive, MemoryStick, Monitor, Network, Server, type LucideIcon } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import {
  Area,
  AreaChart,
  CartesianGrid,
  Line,
  LineChart,
  ResponsiveContainer,
  Tooltip as ChartTooltip,
  XAxis,
  YAxis,
} from 'recharts';
import DetailRow from '../components/kit/DetailRow';
import RefreshButton from '../components/kit/RefreshButton';
import RetryCard from '../components/kit/RetryCard';
import { chartAxis, chartGrid, chartTooltip, gradientStops, seriesColor } from '../components/kit/chartStyle';
import PageHeader from '../components/ui/PageHeader';
import ProgressBar from '../components/ui/ProgressBar';
import Spinner from '../components/ui/Spinner';
import { clockText, gbOfText, gbText, gigabytes, shortText, temperatureText } from '../lib/format';
import { clockLabel } from '../lib/history';
import { percentOf } from '../lib/percent';
import { measured, textOr } from '../lib/reading';
import { cpuUsage, gpuUsage, ramUsage, storageUsage, toneBg, toneColor, usageTone } from '../lib/usage';
import { refreshSystemInfo, useSnapshotPoller, useSnapshotStore } from '../store/snapshotStore';
import { useUsageHistory, type UsagePoint } from '../store/usageHistory';
import { CHART_POINTS, MUTED_COLOR, REFRESH_MS, SECONDS_UP_TO_MS, rangeMs, tickStepMs, timeRanges, type TimeRange } from './SystemMonitor.data';
import { adapterKind, osName } from '../lib/osLabel';

interface Point {
  at: number;
  time: string;
  cpu: number;
  gpu: number;
  ram: number;
}

type Series = 'cpu' | 'gpu' | 'ram';

const colorOf = (percent: number) => toneColor[usageTone(percent)];

// The charts draw at most CHART_POINTS points: a long range is thinned
// evenly, its newest point always kept. Time labels carry seconds where
// the span is short enough for them to tell points apart.
export function chartPoints(points: readonly UsagePoint[], max: number, withSeconds = true): Point[] {
  const step = Math.max(1, Math.ceil(points.length / max));
  const out: Point[] = [];
  for (let i = points.length - 1; i >= 0; i -= step) {
    const p = points[i];
    out.push({ at: p.at, time: clockLabel(new Date(p.at), withSeconds), cpu: p.cpu, gpu: p.gpu ?? 0, ram: p.ram });
  }
  return out.reverse();
}

// The time axis spans the whole range chosen up to `end`, also while the
// history is shorter, with labels on the clock's whole steps: each names
// another moment, and the chart shows how much of the range is filled.
export function timeAxis(end: number, spanMs: number, stepMs: number): { domain: [number, number]; ticks: number[] } {
  const start = end - spanMs;
  const ticks: number[] = [];
  for (let t = Math.ceil(start / stepMs) * stepMs; t <= end; t += stepMs) ticks.push(t);
  return { domain: [start, end], ticks };
}

function Sparkline({ history, series, color }: { history: Point[]; series: Series; color: string }) {
  const id = `monitor-fill-${series}`;
  return (
    <ResponsiveContainer width="100%" height="100%">
      <AreaChart data={history} margin={{ top: 2, right: 0, left: 0, bottom: 0 }}>
        <defs>
          <linearGradient id={id} x1="0" y1="0" x2="0" y2="1">
            {gradientStops(color, 0.4).map((s) => (
              <stop key={s.offset} offset={s.offset} stopColor={s.color} stopOpacity={s.opacity} />
            ))}
          </linearGradient>
        </defs>
        <YAxis hide domain={[0, 100]} />
        <Area type="monotone" dataKey={series} stroke={color} strokeWidth={2} fill={`url(#${id})`} isAnimationActive={false} />
      </AreaChart>
    </ResponsiveContainer>
  );
}

function MetricCard({
  label,
  value,
  color,
  icon: Icon,
  subLine,
  subTitle,
  children,
}: {
  label: string;
  value: string;
  color: string;
  icon: LucideIcon;
  subLine: string;
  // The sub-line's whole text on hover, where a part of it is shortened.
  subTitle?: string;
  children: ReactNode;
}) {
  return (
    <div className="kesta-card-sm" data-testid={`metric-${label}`}>
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="text-body-sm text-kesta-text-muted">{label}</p>
          <p className="font-mono text-display-sm font-bold tabular-nums" style={{ color }} data-testid="metric-value">
            {value}
          </p>
        </div>
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl" style={{ background: `color-mix(in srgb, ${color} 10%, transparent)` }}>
          <Icon className="h-5 w-5" style={{ color }} aria-hidden />
        </span>
      </div>
      {/* Room for two lines, so a long GPU line wraps instead of losing its
          last parts, and the charts of the four cards stay level. */}
      <p className="mt-1 line-clamp-2 min-h-[2rem] text-xs leading-4 text-kesta-text-muted" data-testid="metric-sub" title={subTitle}>
        {subLine}
      </p>
      <div className="mt-3 h-16">{children}</div>
    </div>
  );
}

function DetailPanel({ title, icon: Icon, children }: { title: string; icon: LucideIcon; children: ReactNode }) {
  return (
    <section className="kesta-card-sm" aria-label={title}>
      <h2 className="mb-2 flex items-center gap-2 font-semibold">
        <Icon className="h-4 w-4 text-kesta-accent" aria-hidden />
        {title}
      </h2>
      {children}
    </section>
  );
}

const joinParts = (parts: (string | false | null | undefined)[]) => parts.filter(Boolean).join(' • ');

// The card keeps the GPU's name to its first characters; a name cut short
// ends in an ellipsis, and the card's hover text holds it whole.
const GPU_NAME_CHARS = 20;

export default function SystemMonitor() {
  const systemInfo = useSnapshotStore((st) => st.systemInfo);
  const isLoading = useSnapshotStore((st) => st.isLoading);
  const error = useSnapshotStore((st) => st.error);
  const [timeRange, setTimeRange] = useState<TimeRange>('5m');

  // New snapshots through the shared poller; the history is the shared one,
  // a point per second, kept and shown for the chosen range.
  useSnapshotPoller(REFRESH_MS);
  const span = rangeMs(timeRange);
  const kept = useUsageHistory(span);
  const history = useMemo(() => chartPoints(kept, CHART_POINTS, span <= SECONDS_UP_TO_MS), [kept, span]);
  const step = tickStepMs(timeRange);
  const axis = useMemo(() => timeAxis(history.length > 0 ? history[history.length - 1].at : 0, span, step), [history, span, step]);

  if (isLoading) return <Spinner label="Reading system information" />;

  if (error) return <RetryCard message={`Failed to load: ${error}`} onRetry={() => void refreshSystemInfo()} />;

  const info = systemInfo;
  const cpu = info?.cpu;
  const gpu = info?.gpu?.[0];
  const memory = info?.memory;
  const volumes = info?.storage ?? [];
  const network = info?.network;
  const os = info?.os;
  const board = info?.motherboard;

  const cpuPct = cpuUsage(info);
  const gpuPct = gpuUsage(info);
  const ramPct = ramUsage(info);
  const storagePct = storageUsage(info);
  const firstVolume = volumes[0];
  const storageColor = firstVolume ? colorOf(storagePct) : MUTED_COLOR;
  const vram = gpu && measured(gpu.memoryTotal) ? gbOfText(gpu.memoryUsed, gpu.memoryTotal) : null;
  const adapter = network?.adapter ?? '';

  return (
    <div className="space-y-6">
      <PageHeader
        title="System Monitor"
        subtitle="Real-time hardware monitoring with historical graphs"
        actions={
          <>
            <select
              className="kesta-input kesta-input-sm w-auto"
              aria-label="Time range"
              value={timeRange}
              onChange={(e) => setTimeRange(e.target.value as TimeRange)}
            >
              {timeRanges.map((r) => (
                <option key={r.value} value={r.value}>
                  {r.label}
                </option>
              ))}
            </select>
            <RefreshButton onRefresh={refreshSystemInfo} />
          </>
        }
      />

      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-4" data-testid="monitor-history" data-points={kept.length}>
        <MetricCard
          label="CPU"
          value={`${cpuPct.toFixed(1)}%`}
          color={colorOf(cpuPct)}
          icon={Cpu}
          subLine={joinParts([
            cpu && `${cpu.cores ?? 0}C/${cpu.threads ?? 0}T`,
            clockText(cpu?.clockSpeed),
            temperatureText(cpu?.temperature),
          ])}
        >
          <Sparkline history={history} series="cpu" color={colorOf(cpuPct)} />
        </MetricCard>
        <MetricCard
          label="GPU"
          value={`${gpuPct.toFixed(1)}%`}
          color={colorOf(gpuPct)}
          icon={Monitor}
          subLine={joinParts([
            gpu && shortText(gpu.name ?? '', GPU_NAME_CHARS),
            temperatureText(gpu?.temperature),
            gpu && measured(gpu.memoryTotal) && `VRAM: ${gigabytes(gpu.memoryUsed)}/${gigabytes(gpu.memoryTotal)} GB`,
          ])}
          subTitle={gpu?.name || undefined}
        >
          <Sparkline history={history} series="gpu" color={colorOf(gpuPct)} />
        </MetricCard>
        <MetricCard
          label="RAM"
          value={`${ramPct.toFixed(1)}%`}
          color={colorOf(ramPct)}
          icon={MemoryStick}
          subLine={
            memory
              ? `${gbOfText(memory.used, memory.total)} • ${gbText(memory.available)} free`
              : ''
          }
        >
          <Sparkline history={history} series="ram" color={seriesColor.ram} />
        </MetricCard>
        <MetricCard
          label="Storage"
          value={firstVolume ? `${storagePct.toFixed(1)}%` : 'N/A'}
          color={storageColor}
          icon={HardDrive}
          subLine={firstVolume ? gbOfText(firstVolume.used, firstVolume.total) : 'No data'}
        >
          <div className="flex h-full items-center">
            <div className="h-3 w-full overflow-hidden rounded-full bg-kesta-border">
              <div
                className="h-full rounded-full"
                style={{ width: `${firstVolume ? Math.min(100, Math.max(0, storagePct)) : 0}%`, background: storageColor }}
              />
            </div>
          </div>
        </MetricCard>
      </div>

      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
        <DetailPanel title="CPU Details" icon={Cpu}>
          <DetailRow wrap label="Name" value={textOr(cpu?.name, 'Unknown')} />
          <DetailRow wrap label="Cores / Threads" value={`${cpu?.cores ?? 0} / ${cpu?.threads ?? 0}`} />
          <DetailRow wrap label="Current Usage" value={`${cpuPct.toFixed(1)}%`} />
          <DetailRow wrap label="Clock Speed" value={clockText(cpu?.clockSpeed) ?? 'N/A'} />
          <DetailRow wrap label="Temperature" value={temperatureText(cpu?.temperature) ?? 'N/A'} />
          <DetailRow wrap label="Architecture" value={textOr(os?.architecture, 'N/A')} />
        </DetailPanel>
        <DetailPanel title="GPU Details" icon={Monitor}>
          <DetailRow wrap label="Name" value={textOr(gpu?.name, 'Unknown')} />
          <DetailRow wrap label="Vendor" value={textOr(gpu?.vendor, 'Unknown')} />
          <DetailRow wrap label="Current Usage" value={`${gpuPct.toFixed(1)}%`} />
          <DetailRow wrap label="Temperature" value={temperatureText(gpu?.temperature) ?? 'N/A'} />
          <DetailRow wrap label="VRAM Usage" value={vram ?? 'N/A'} />
          <DetailRow wrap label="Driver" value={textOr(gpu?.driverVersion, 'N/A')} />
        </DetailPanel>
        <DetailPanel title="Memory Details" icon={MemoryStick}>
          <DetailRow wrap label="Total" value={gbText(memory?.total)} />
          <DetailRow wrap label="Used" value={gbText(memory?.used)} />
          <DetailRow wrap label="Available" value={gbText(memory?.available)} />
          <DetailRow wrap label="Usage" value={`${ramPct.toFixed(1)}%`} />
          <DetailRow wrap label="Speed" value="Not available (detect in BIOS)" />
          <DetailRow wrap label="Slots" value="Not available" />
        </DetailPanel>
        <DetailPanel title="Storage Details" icon={HardDrive}>
          <div className="space-y-3">
            {volumes.length === 0 && <p className="py-2 text-body-sm text-kesta-text-muted">No drives detected</p>}
            {volumes.map((v, i) => {
              const pct = percentOf(v.used, v.total);
              // The colour rule of the Storage card, so its bar and the
              // first volume's agree.
              return (
                <div key={`${v.name}-${i}`} data-testid="volume">
                  <div className="flex items-center justify-between text-body-sm">
                    <span className="font-medium">{v.name}</span>
                    <span className="text-xs text-kesta-text-muted">{v.type}</span>
                  </div>
                  <ProgressBar percent={pct} className="mt-1.5" barClassName={toneBg[usageTone(pct)]} label={`${v.name} used`} />
                  <div className="mt-1 flex justify-between text-xs text-kesta-text-muted">
                    <span>Used: {gbText(v.used)}</span>
                    <span>Free: {gbText(v.available)}</span>
                  </div>
                </div>
              );
            })}
          </div>
        </DetailPanel>
        <DetailPanel title="Network Details" icon={Network}>
          <DetailRow wrap label="Adapter" value={textOr(network?.adapter, 'Unknown')} />
          <DetailRow wrap label="Status" value={textOr(network?.status, 'Unknown')} />
          <DetailRow wrap label="IP Address" value={textOr(network?.ip, 'N/A')} />
          <DetailRow wrap label="Gateway" value={textOr(network?.gateway, 'N/A')} />
          <DetailRow wrap label="DNS" value={network?.dns?.length ? network.dns.join(', ') : 'N/A'} />
          <DetailRow wrap label="Type" value={adapterKind(adapter)} />
        </DetailPanel>
        <DetailPanel title="System Details" icon={Server}>
          <DetailRow wrap label="OS" value={osName(os)} />
          <DetailRow wrap label="Build" value={textOr(os?.build, 'N/A')} />
          <DetailRow wrap label="Architecture" value={textOr(os?.architecture, 'N/A')} />
          <DetailRow wrap label="Motherboard" value={`${board?.manufacturer ?? ''} ${board?.model ?? ''}`.trim()} />
          <DetailRow wrap label="BIOS" value={textOr(board?.biosVersion, 'N/A')} />
          <DetailRow wrap label="Uptime" value="N/A" />
        </DetailPanel>
      </div>

      {history.length >= 2 && (
        <section className="kesta-card" aria-label="Historical Trends">
          <h2 className="mb-4 flex items-center gap-2 text-heading-md font-semibold">
            <Activity className="h-5 w-5 text-kesta-accent" aria-hidden />
            Historical Trends
          </h2>
          {/* The chart's tooltip stays in the page's flow while hidden, and near
              the right edge it would widen the page: the box clips it. */}
          <div className="h-80 overflow-hidden">
            <ResponsiveContainer width="100%" height="100%">
              <LineChart data={history} margin={{ top: 5, right: 10, left: -20, bottom: 0 }}>
                <CartesianGrid {...chartGrid} />
                <XAxis
                  dataKey="at"
                  type="number"
                  scale="time"
                  domain={axis.domain}
                  ticks={axis.ticks}
                  interval={0}
                  tickFormatter={(at: number) => clockLabel(new Date(at), step < 60_000)}
                  {...chartAxis}
                />
                <YAxis domain={[0, 100]} {...chartAxis} />
                <ChartTooltip {...chartTooltip} labelFormatter={(at: number) => clockLabel(new Date(at), true)} />
                <Line type="monotone" dataKey="cpu" name="CPU %" stroke={seriesColor.cpu} strokeWidth={2} dot={false} isAnimationActive={false} />
                <Line type="monotone" dataKey="gpu" name="GPU %" stroke={seriesColor.gpu} strokeWidth={2} dot={false} isAnimationActive={false} />
                <Line type="monotone" dataKey="ram" name="RAM %" stroke={seriesColor.ram} strokeWidth={2} dot={false} isAnimationActive={false} />
              </LineChart>
            </ResponsiveContainer>
          </div>
        </section>
      )}
    </div>
  );
}
