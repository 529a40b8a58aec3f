import clsx from 'clsx';
import { motion } from 'framer-motion';
import {
  AlertTriangle,
  CheckCircle,
  CircuitBoard,
  Cpu,
  Download,
  HardDrive,
  MemoryStick,
  Monitor,
  Network,
  Thermometer,
  type LucideIcon,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { useBusy } from '../components/kit/useBusyIds';
import RefreshButton from '../components/kit/RefreshButton';
import EmptyState from '../components/ui/EmptyState';
import DetailRow from '../components/kit/DetailRow';
import RetryCard from '../components/kit/RetryCard';
import { useNotify } from '../components/kit/notify';
import PageHeader from '../components/ui/PageHeader';
import ProgressBar from '../components/ui/ProgressBar';
import Spinner from '../components/ui/Spinner';
import { downloadJson } from '../lib/download';
import { clockText, exportFileName, gbOfText, gbText, temperatureText } from '../lib/format';
import { percentOf } from '../lib/percent';
import { measured, textOr } from '../lib/reading';
import { toneBg, usageTone } from '../lib/usage';
import { refreshSystemInfo, useSnapshotStore } from '../store/snapshotStore';
import { adapterKind, osName } from '../lib/osLabel';

type CardStatus = 'ok' | 'warning';

const count = (n: number | null | undefined) => (typeof n === 'number' && Number.isFinite(n) && n > 0 ? String(n) : 'N/A');
const usageText = (n: number | null | undefined) => (typeof n === 'number' && Number.isFinite(n) ? `${n.toFixed(1)}%` : '0%');

function HardwareCard({
  title,
  icon: Icon,
  status,
  statusText,
  children,
  fullWidth,
}: {
  title: string;
  icon: LucideIcon;
  status: CardStatus;
  statusText: string;
  children: ReactNode;
  fullWidth?: boolean;
}) {
  const StatusIcon = status === 'ok' ? CheckCircle : AlertTriangle;
  return (
    <section
      className={clsx('kesta-card', fullWidth && 'col-span-full')}
      aria-label={title}
      data-testid={`card-${title}`}
      data-status={status}
    >
      <div className="mb-4 flex items-start justify-between gap-4">
        <div className="flex items-center gap-3">
          <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-kesta-accent/10">
            <Icon className="h-5 w-5 text-kesta-accent" aria-hidden />
          </span>
          <div>
            <h2 className="font-semibold">{title}</h2>
            <p className="text-xs text-kesta-text-muted" data-testid="card-status-text">
              {statusText}
            </p>
          </div>
        </div>
        <span
          className={clsx(
            'flex items-center gap-1.5 text-xs font-medium',
            status === 'ok' ? 'text-kesta-success' : 'text-kesta-warning',
          )}
        >
          <StatusIcon className="h-4 w-4" aria-hidden />
          {status === 'ok' ? 'Ok' : 'Warning'}
        </span>
      </div>
      {children}
    </section>
  );
}

// Two columns of rows only where the card spans the page: in a third of
// the page, two columns would cut every value to a few letters.
function Rows({ children, wide }: { children: ReactNode; wide?: boolean }) {
  return <div className={clsx('grid grid-cols-1 gap-x-6', wide && 'md:grid-cols-2')}>{children}</div>;
}

const EXPORT_REST_MS = 1000;

export default function HardwareInfo() {
  // The page shows nearly every part of the snapshot, so it reads it whole.
  const systemInfo = useSnapshotStore((s) => s.systemInfo);
  const isLoading = useSnapshotStore((s) => s.isLoading);
  const error = useSnapshotStore((s) => s.error);
  const notify = useNotify();
  const exporting = useBusy();

  if (isLoading) return <Spinner label="Reading system information" />;

  if (error) return <RetryCard message={`Failed to load: ${error}`} onRetry={() => void refreshSystemInfo()} />;

  const exportJson = () => {
    const now = new Date();
    const document = { timestamp: now.toISOString(), system: systemInfo ?? null };
    // A started download needs no word; one that could not start does.
    if (!downloadJson(exportFileName('hardware', now.getTime()), document)) {
      notify.error('Export Failed', 'The hardware report could not be offered as a download');
    }
  };
  // A download starts at once and says nothing back, so the button rests a
  // moment: a double click offers one file, not two.
  const exportOnce = () =>
    void exporting.run(async () => {
      exportJson();
      await new Promise((resolve) => setTimeout(resolve, EXPORT_REST_MS));
    });

  const cpu = systemInfo?.cpu;
  const gpus = systemInfo?.gpu ?? [];
  const gpu = gpus[0];
  const memory = systemInfo?.memory;
  const volumes = systemInfo?.storage ?? [];
  const board = systemInfo?.motherboard;
  const os = systemInfo?.os;
  const network = systemInfo?.network;
  const temperature = (n: number | null | undefined) => temperatureText(n) ?? 'N/A';
  const adapter = network?.adapter ?? '';

  return (
    <div className="space-y-6">
      <PageHeader
        title="Hardware Information"
        subtitle="Detailed system hardware specifications and capabilities"
        actions={<RefreshButton onRefresh={refreshSystemInfo} />}
      />

      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
        <HardwareCard
          title="Processor"
          icon={Cpu}
          status={cpu ? 'ok' : 'warning'}
          statusText={cpu ? 'Detected' : 'Limited info'}
        >
          <Rows>
            <DetailRow wrap label="Name" value={textOr(cpu?.name, 'Unknown')} copyable />
            <DetailRow label="Cores" value={count(cpu?.cores)} />
            <DetailRow label="Threads" value={count(cpu?.threads)} />
            <DetailRow label="Current Usage" value={usageText(cpu?.usage)} />
            <DetailRow label="Clock Speed" value={clockText(cpu?.clockSpeed) ?? 'N/A'} />
            <DetailRow label="Temperature" value={temperature(cpu?.temperature)} icon={Thermometer} />
          </Rows>
        </HardwareCard>
        <HardwareCard
          title="Graphics"
          icon={Monitor}
          status={gpu ? 'ok' : 'warning'}
          statusText={gpu ? 'Detected' : 'Limited info'}
        >
          <Rows>
            <DetailRow wrap label="Name" value={textOr(gpu?.name, 'Unknown')} copyable />
            <DetailRow label="Vendor" value={textOr(gpu?.vendor, 'Unknown')} />
            <DetailRow label="Usage" value={usageText(gpu?.usage)} />
            <DetailRow label="Temperature" value={temperature(gpu?.temperature)} icon={Thermometer} />
            <DetailRow
              label="VRAM"
              value={measured(gpu?.memoryTotal) ? gbOfText(gpu.memoryUsed, gpu.memoryTotal) : 'N/A'}
            />
            <DetailRow label="Driver" value={textOr(gpu?.driverVersion, 'N/A')} copyable />
          </Rows>
          {gpus.length >= 2 && (
            <p className="mt-3 text-xs text-kesta-text-muted" data-testid="additional-gpus">
              Additional GPUs: {gpus.length - 1}
            </p>
          )}
        </HardwareCard>
        <HardwareCard
          title="Memory"
          icon={MemoryStick}
          status={memory ? 'ok' : 'warning'}
          statusText={memory ? 'Detected' : 'Limited info'}
        >
          <Rows>
            <DetailRow label="Total RAM" value={gbText(memory?.total)} />
            <DetailRow label="Used" value={gbText(memory?.used)} />
            <DetailRow label="Available" value={gbText(memory?.available)} />
            <DetailRow label="Usage" value={memory ? `${percentOf(memory.used, memory.total).toFixed(1)}%` : '0%'} />
            <DetailRow label="Speed" value="Check BIOS/Task Manager" />
            <DetailRow label="Slots" value="Not available" />
          </Rows>
        </HardwareCard>

        <HardwareCard
          title="Storage"
          icon={HardDrive}
          status={volumes.length > 0 ? 'ok' : 'warning'}
          statusText={volumes.length > 0 ? `${volumes.length} drive(s) detected` : 'No drives detected'}
        >
          {volumes.length === 0 && (
            <EmptyState icon={HardDrive} title="No Drives Found" description="The system reported no volumes to show." />
          )}
          <div className="space-y-3">
            {volumes.map((v, i) => (
              <motion.div
                key={`${v.name}-${i}`}
                className="rounded-xl border bg-kesta-bg/40 p-3"
                initial={{ opacity: 0, y: 6 }}
                animate={{ opacity: 1, y: 0 }}
                transition={{ delay: i * 0.1 }}
                data-testid="volume"
              >
                <div className="flex items-center justify-between gap-2">
                  <div className="min-w-0">
                    <p className="break-words font-medium">{v.name}</p>
                    <p className="text-xs text-kesta-text-muted">{v.type}</p>
                  </div>
                  <span className="kesta-badge-dim">{i + 1}</span>
                </div>
                <ProgressBar
                  percent={percentOf(v.used, v.total)}
                  className="mt-2"
                  barClassName={toneBg[usageTone(percentOf(v.used, v.total))]}
                  label={`${v.name} used`}
                />
                <div className="mt-2 grid grid-cols-3 gap-2 text-xs text-kesta-text-muted">
                  {(
                    [
                      ['Total:', v.total],
                      ['Used:', v.used],
                      ['Free:', v.available],
                    ] as const
                  ).map(([label, bytes]) => (
                    <span key={label} data-testid="volume-figure">
                      {label} <span className="whitespace-nowrap text-kesta-text">{gbText(bytes)}</span>
                    </span>
                  ))}
                </div>
              </motion.div>
            ))}
          </div>
        </HardwareCard>
        <HardwareCard
          title="Motherboard"
          icon={CircuitBoard}
          status={board ? 'ok' : 'warning'}
          statusText={board ? 'Detected' : 'Limited info'}
        >
          <Rows>
            <DetailRow wrap label="Manufacturer" value={textOr(board?.manufacturer, 'Unknown')} copyable />
            <DetailRow wrap label="Model" value={textOr(board?.model, 'Unknown')} copyable />
            <DetailRow label="BIOS Version" value={textOr(board?.biosVersion, 'Unknown')} copyable />
            <DetailRow label="BIOS Date" value="Check BIOS/UEFI" />
            <DetailRow label="Chipset" value="Check Device Manager" />
            <DetailRow label="Form Factor" value="Check Specifications" />
          </Rows>
        </HardwareCard>
        <HardwareCard title="Operating System" icon={Monitor} status="ok" statusText="Windows">
          <Rows>
            <DetailRow wrap label="OS" value={osName(os) || 'Windows'} />
            <DetailRow label="Build" value={textOr(os?.build, 'N/A')} copyable />
            <DetailRow label="Architecture" value={textOr(os?.architecture, 'N/A')} />
            <DetailRow label="Install Date" value="Check System Info" />
            <DetailRow label="Edition" value={textOr(os?.name, 'N/A')} />
            <DetailRow label="Experience" value="Not available" />
          </Rows>
        </HardwareCard>

        <HardwareCard
          title="Network"
          icon={Network}
          status={network?.status === 'Connected' ? 'ok' : 'warning'}
          statusText={textOr(network?.status, 'Unknown')}
          fullWidth
        >
          <Rows wide>
            <DetailRow wrap label="Adapter" value={textOr(network?.adapter, 'Unknown')} copyable />
            <DetailRow label="Status" value={textOr(network?.status, 'Unknown')} />
            <DetailRow label="IP Address" value={textOr(network?.ip, 'N/A')} copyable />
            <DetailRow label="Gateway" value={textOr(network?.gateway, 'N/A')} copyable />
            <DetailRow label="DNS Servers" value={network?.dns?.length ? network.dns.join(', ') : 'N/A'} copyable />
            <DetailRow label="Type" value={adapterKind(adapter)} />
          </Rows>
        </HardwareCard>

        <section className="kesta-card col-span-full flex flex-wrap items-center justify-between gap-4" aria-label="Export Hardware Report">
          <div>
            <h2 className="font-semibold">Export Hardware Report</h2>
            <p className="text-body-sm text-kesta-text-muted">Save a complete hardware snapshot as JSON</p>
          </div>
          <button type="button" className="kesta-btn-primary" onClick={exportOnce} disabled={exporting.busy} aria-busy={exporting.busy || undefined}>
            <Download className="h-4 w-4" aria-hidden />
            Export JSON
          </button>
        </section>
      </div>
    </div>
  );
}
