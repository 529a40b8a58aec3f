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
  RefreshCw,
  XCircle,
  type LucideIcon,
} from 'lucide-react';
import { useMemo, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { Area, AreaChart, CartesianGrid, ResponsiveContainer, Tooltip as ChartTooltip, XAxis, YAxis } from 'recharts';
import { chartAxis, chartGrid, chartTooltip, gradientStops, seriesColor } from '../components/kit/chartStyle';
import RetryCard from '../components/kit/RetryCard';
import PageHeader from '../components/ui/PageHeader';
import ProgressBar from '../components/ui/ProgressBar';
import Spinner from '../components/ui/Spinner';
import { gigabytes } from '../lib/format';
import { clockLabel } from '../lib/history';
import { measured } from '../lib/reading';
import type { SystemInfo } from '../api/types';
import { cpuUsage, gpuUsage, ramUsage, storageUsage, toneBg, toneText, usageTone } from '../lib/usage';
import { refreshSystemInfo, useSnapshotPoller, useSnapshotStore } from '../store/snapshotStore';
import { useUsageHistory, type UsagePoint } from '../store/usageHistory';
import { HEALTH_LIMITS, HISTORY_SPAN_MS, REFRESH_MS, linkCards, quickActions } from './Dashboard.data';

// A history point as the chart draws it. The GPU value is absent while the
// snapshot lists no GPU, so its series gets no point then.
interface Sample {
  time: string;
  cpu: number;
  ram: number;
  gpu?: number;
}

const sampleOf = (p: UsagePoint): Sample => ({ ...p, time: clockLabel(new Date(p.at), true) });

const tileBg = { error: 'bg-kesta-error/10', warning: 'bg-kesta-warning/10', success: 'bg-kesta-success/10' } as const;


function cutName(name: string, max: number): string {
  return name.length > max ? `${name.slice(0, max)}...` : name;
}

function StatCard({
  label,
  value,
  icon: Icon,
  footer,
  delay,
}: {
  label: string;
  value: number;
  icon: LucideIcon;
  footer: ReactNode[];
  delay: number;
}) {
  const tone = usageTone(value);
  return (
    <motion.div
      className="kesta-stat-card"
      initial={{ opacity: 0, y: 12 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ delay }}
      data-testid={`stat-${label}`}
      data-tone={tone}
    >
      <div className="flex items-start justify-between gap-4">
        <div>
          <p className="text-body-sm text-kesta-text-muted">{label}</p>
          <p className={clsx('mt-1 font-mono text-display-sm font-bold tabular-nums', toneText[tone])} data-testid="stat-value">
            {value.toFixed(1)}%
          </p>
        </div>
        <span className={clsx('flex h-11 w-11 items-center justify-center rounded-xl', tileBg[tone])}>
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
}

function cpuFooter(info: SystemInfo): string[] {
  const cpu = info.cpu;
  if (!cpu) return [];
  const parts = [`${cpu.cores ?? 0}C / ${cpu.threads ?? 0}T`];
  if (measured(cpu.clockSpeed)) parts.push(`${cpu.clockSpeed.toFixed(1)} GHz`);
  if (measured(cpu.temperature)) parts.push(`${cpu.temperature.toFixed(0)}°C`);
  return parts;
}

function gpuFooter(info: SystemInfo): string[] {
  const gpu = info.gpu?.[0];
  if (!gpu) return [];
  const parts = [cutName(gpu.name ?? '', 20)];
  if (measured(gpu.temperature)) parts.push(`${gpu.temperature.toFixed(0)}°C`);
  if (typeof gpu.memoryTotal === 'number' && gpu.memoryTotal > 0) {
    parts.push(`VRAM: ${gigabytes(gpu.memoryUsed)} / ${gigabytes(gpu.memoryTotal)} GB`);
  }
  return parts;
}

function InfoRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 border-b border-kesta-border/50 py-2 last:border-b-0">
      <span className="shrink-0 text-body-sm text-kesta-text-muted">{label}</span>
      <span className="min-w-0 break-words text-right text-body-sm" data-testid={`info-${label}`}>
        {children}
      </span>
    </div>
  );
}

function UsageHistory({ samples }: { samples: Sample[] }) {
  // Something to draw the axes on before the first sample.
  const data: Sample[] = samples.length > 0 ? samples : [{ time: '', cpu: 0, ram: 0 }];
  const hasRam = samples.length > 0;
  const hasGpu = samples.some((s) => s.gpu !== undefined);
  const series = [
    { key: 'cpu' as const, shown: true },
    { key: 'ram' as const, shown: hasRam },
    { key: 'gpu' as const, shown: hasGpu },
  ].filter((s) => s.shown);
  return (
    <div className="h-64" data-testid="usage-history" data-samples={samples.length} data-series={series.map((s) => s.key).join(',')}>
      <ResponsiveContainer width="100%" height="100%">
        <AreaChart data={data} margin={{ top: 5, right: 5, left: -20, bottom: 0 }}>
          <defs>
            {series.map(({ key }) => (
              <linearGradient key={key} id={`dashboard-fill-${key}`} x1="0" y1="0" x2="0" y2="1">
                {gradientStops(seriesColor[key], 0.3).map((s) => (
                  <stop key={s.offset} offset={s.offset} stopColor={s.color} stopOpacity={s.opacity} />
                ))}
              </linearGradient>
            ))}
          </defs>
          <CartesianGrid {...chartGrid} />
          <XAxis dataKey="time" {...chartAxis} />
          <YAxis domain={[0, 100]} {...chartAxis} />
          <ChartTooltip {...chartTooltip} />
          {series.map(({ key }) => (
            <Area
              key={key}
              type="monotone"
              dataKey={key}
              name={key.toUpperCase()}
              stroke={seriesColor[key]}
              strokeWidth={2}
              fill={`url(#dashboard-fill-${key})`}
              isAnimationActive={false}
            />
          ))}
        </AreaChart>
      </ResponsiveContainer>
    </div>
  );
}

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

export default function Dashboard() {
  const navigate = useNavigate();
  const systemInfo = useSnapshotStore((st) => st.systemInfo);
  const isLoading = useSnapshotStore((st) => st.isLoading);
  const error = useSnapshotStore((st) => st.error);
  // A new snapshot every few seconds while the page is shown; the history
  // is the shared one, a point per second of the snapshot held.
  useSnapshotPoller(REFRESH_MS);
  const points = useUsageHistory(HISTORY_SPAN_MS);
  const samples = useMemo(() => points.map(sampleOf), [points]);

  if (isLoading) return <Spinner label="Reading system information" />;

  if (error) return <RetryCard heading="Failed to load system info" message={error} onRetry={() => void refreshSystemInfo()} />;

  const cpu = cpuUsage(systemInfo);
  const ram = ramUsage(systemInfo);
  const gpu = gpuUsage(systemInfo);
  const storage = storageUsage(systemInfo);
  const info = systemInfo;
  const memory = info?.memory;
  const volume = info?.storage?.[0];
  const os = info?.os;
  const board = info?.motherboard;
  const network = info?.network;

  const concerns: { tone: 'warning' | 'error'; text: string }[] = [];
  if (cpu > HEALTH_LIMITS.cpu) concerns.push({ tone: 'warning', text: 'High CPU usage detected' });
  if (ram > HEALTH_LIMITS.ram) concerns.push({ tone: 'warning', text: 'High memory usage' });
  if (storage > HEALTH_LIMITS.storage) concerns.push({ tone: 'error', text: 'Low disk space' });

  return (
    <div className="space-y-6">
      <PageHeader
        title="Dashboard"
        subtitle="Real-time system overview and quick actions"
        actions={
          <button type="button" className="kesta-btn-secondary" onClick={() => void refreshSystemInfo()}>
            <RefreshCw className="h-4 w-4" aria-hidden />
            Refresh
          </button>
        }
      />

      <div className="kesta-grid-4">
        <StatCard label="CPU Usage" value={cpu} icon={Cpu} delay={0.1} footer={info ? cpuFooter(info) : []} />
        <StatCard
          label="RAM Usage"
          value={ram}
          icon={MemoryStick}
          delay={0.2}
          footer={
            memory
              ? [`${gigabytes(memory.used)} / ${gigabytes(memory.total)} GB`, `Available: ${gigabytes(memory.available)} GB`]
              : []
          }
        />
        <StatCard label="GPU Usage" value={gpu} icon={Monitor} delay={0.3} footer={info ? gpuFooter(info) : []} />
        <StatCard
          label="Storage"
          value={storage}
          icon={HardDrive}
          delay={0.4}
          footer={[`Used: ${gigabytes(volume?.used)} GB`, `Free: ${gigabytes(volume?.available)} GB`]}
        />
      </div>

      <div className="kesta-grid-2">
        <section className="kesta-card" aria-label="Usage History">
          <h2 className="mb-4 flex items-center gap-2 text-heading-md font-semibold">
            <Activity className="h-5 w-5 text-kesta-accent" aria-hidden />
            Usage History
          </h2>
          <UsageHistory samples={samples} />
          <div className="mt-3 flex gap-4 text-xs text-kesta-text-muted">
            {(['cpu', 'ram', 'gpu'] as const).map((key) => (
              <span key={key} className="flex items-center gap-1.5">
                <span className="h-3 w-3 rounded-sm" style={{ background: seriesColor[key] }} aria-hidden />
                {key.toUpperCase()}
              </span>
            ))}
          </div>
        </section>
        <section className="kesta-card" aria-label="System Information">
          <h2 className="mb-4 text-heading-md font-semibold">System Information</h2>
          <InfoRow label="OS">{os ? `${os.name ?? ''} ${os.version ?? ''} (Build ${os.build ?? ''})` : ''}</InfoRow>
          <InfoRow label="Architecture">{os?.architecture ?? ''}</InfoRow>
          <InfoRow label="Motherboard">{board ? `${board.manufacturer ?? ''} ${board.model ?? ''}` : ''}</InfoRow>
          <InfoRow label="BIOS">{board?.biosVersion ?? ''}</InfoRow>
          <InfoRow label="Network">{network?.adapter ?? ''}</InfoRow>
          <InfoRow label="IP Address">{network?.ip ?? ''}</InfoRow>
          <InfoRow label="Status">
            <span className={network?.status === 'Connected' ? 'text-kesta-success' : 'text-kesta-error'}>
              {network?.status ?? ''}
            </span>
          </InfoRow>
        </section>
      </div>

      <div className="kesta-grid-3">
        {linkCards.map((card) => (
          <button
            key={card.to}
            type="button"
            className="kesta-card kesta-card-hover text-left"
            onClick={() => navigate(card.to)}
          >
            <div className="flex items-center gap-3">
              <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-kesta-accent/10">
                <card.icon className="h-5 w-5 text-kesta-accent" aria-hidden />
              </span>
              <div className="min-w-0 flex-1">
                <p className="font-semibold">{card.title}</p>
                <p className="text-xs text-kesta-text-muted">{card.line}</p>
              </div>
              <ArrowRight className="h-4 w-4 text-kesta-text-dim" aria-hidden />
            </div>
            <p className="mt-3 text-body-sm text-kesta-text-muted">{card.text}</p>
          </button>
        ))}
      </div>

      <div className="kesta-grid-2">
        <section className="kesta-card" aria-label="Quick Actions">
          <h2 className="mb-4 text-heading-md font-semibold">Quick Actions</h2>
          <div className="grid grid-cols-2 gap-3">
            {quickActions.map((action) => (
              <button
                key={action.to}
                type="button"
                className="flex items-center gap-3 rounded-xl border bg-kesta-bg/40 p-3 text-left transition-colors hover:border-kesta-border-hover hover:bg-kesta-panel-hover"
                onClick={() => navigate(action.to)}
              >
                <action.icon className="h-5 w-5 shrink-0 text-kesta-accent" aria-hidden />
                <span className="min-w-0">
                  <span className="block text-body-sm font-medium">{action.title}</span>
                  <span className="block text-xs text-kesta-text-muted">{action.line}</span>
                </span>
              </button>
            ))}
          </div>
        </section>
        <section className="kesta-card" aria-label="System Health">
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
      </div>
    </div>
  );
}
