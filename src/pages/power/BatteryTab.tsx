import clsx from 'clsx';
import { AlertTriangle, Battery, Download, Heart, RotateCcw, Settings, type LucideIcon } from 'lucide-react';
import ProgressBar from '../../components/ui/ProgressBar';
import { sampleBattery, texts } from '../../features/power/power.data';
import { batteryFigures, batterySaverText } from '../../features/power/powerPlans';
import type { BatterySaverState } from '../../api/types';

type Health = 'good' | 'warning' | 'critical';
const healthDot: Record<Health, string> = {
  good: 'bg-kesta-success',
  warning: 'bg-kesta-warning',
  critical: 'bg-kesta-error',
};

interface BatteryTabProps {
  onBatterySaver: () => void;
  // As Windows read it back after the last switch; null before one.
  batterySaver: BatterySaverState | null;
  switchingBatterySaver: boolean;
  onCalibrate: () => void;
  onReset: () => void;
  // A reset runs from the click until the plans were read after it.
  resetting: boolean;
}

export default function BatteryTab({
  onBatterySaver,
  batterySaver,
  switchingBatterySaver,
  onCalibrate,
  onReset,
  resetting,
}: BatteryTabProps) {
  const f = batteryFigures(sampleBattery);
  const stats: { label: string; value: string; icon: LucideIcon }[] = [
    { label: 'Design Capacity', value: f.designCapacity, icon: Battery },
    { label: 'Current Capacity', value: f.currentCapacity, icon: Battery },
    { label: 'Battery Health', value: f.health, icon: Heart },
    { label: 'Cycle Count', value: f.cycleCount, icon: RotateCcw },
  ];
  return (
    <div className="space-y-6">
      <div className="flex items-start gap-3 rounded-xl border border-kesta-info/30 bg-kesta-info/10 p-4" role="note">
        <AlertTriangle className="mt-0.5 h-5 w-5 shrink-0 text-kesta-info" aria-hidden />
        <p className="text-body-sm">
          <span className="font-semibold">Sample figures.</span> Quillbright does not read the battery yet: the
          numbers below show what a battery report looks like and are not readings of this PC.
        </p>
      </div>
      <div className="kesta-grid-4" data-testid="battery-sample">
        {stats.map(({ label, value, icon: Icon }) => (
          <div key={label} className="kesta-stat-card">
            <div className="flex items-center justify-between">
              <p className="text-body-sm text-kesta-text-muted">{label}</p>
              <Icon className="h-5 w-5 text-kesta-accent" aria-hidden />
            </div>
            <p className="mt-2 text-display-sm font-bold">{value}</p>
            <span className="kesta-badge-dim mt-2">Sample</span>
          </div>
        ))}
      </div>
      <div className="kesta-grid-2">
        <div className="kesta-card">
          <h3 className="mb-4 flex items-center gap-2 text-heading-md font-semibold">
            Current Status <span className="kesta-badge-dim">Sample</span>
          </h3>
          <dl className="space-y-3 text-body-sm">
            {[
              ['Current Charge', f.currentCharge],
              ['Voltage', f.voltage],
              ['Discharge Rate', f.dischargeRate],
              ['Estimated Time', f.estimatedTime],
            ].map(([label, value]) => (
              <div key={label} className="flex justify-between">
                <dt className="text-kesta-text-muted">{label}</dt>
                <dd className="font-mono">{value}</dd>
              </div>
            ))}
          </dl>
          <ProgressBar className="mt-4" percent={sampleBattery.health} label="Battery health" />
        </div>
        <div className="kesta-card">
          <h3 className="mb-4 flex items-center gap-2 text-heading-md font-semibold">
            Battery Health Analysis <span className="kesta-badge-dim">Sample</span>
          </h3>
          <ul className="space-y-3 text-body-sm">
            {f.analysis.map((row) => (
              <li key={row.label} className="flex items-center justify-between">
                <span className="text-kesta-text-muted">{row.label}</span>
                <span className="flex items-center gap-2">
                  {row.value}
                  <span className={clsx('h-2 w-2 rounded-full', healthDot[row.status])} aria-label={row.status} />
                </span>
              </li>
            ))}
          </ul>
        </div>
      </div>
      <div className="kesta-card">
        <h3 className="text-heading-md font-semibold">Battery Optimization</h3>
        <p className="mb-4 text-body-sm text-kesta-text-muted">{texts.batterySaverDoes}</p>
        <div className="flex flex-wrap items-start gap-3">
          <button
            type="button"
            className="kesta-btn-primary"
            onClick={onBatterySaver}
            disabled={switchingBatterySaver}
            aria-busy={switchingBatterySaver || undefined}
          >
            <Battery className="h-4 w-4" aria-hidden />
            Enable Battery Saver
          </button>
          <button type="button" className="kesta-btn-secondary" onClick={onCalibrate}>
            <Settings className="h-4 w-4" aria-hidden />
            Calibrate Battery
          </button>
          <div className="flex flex-col items-center">
            {/* No command produces a battery report. */}
            <button type="button" className="kesta-btn-secondary" disabled aria-describedby="battery-report-note">
              <Download className="h-4 w-4" aria-hidden />
              Generate Report
            </button>
            <span id="battery-report-note" className="mt-1 text-xs text-kesta-text-dim">
              Not available
            </span>
          </div>
          <button
            type="button"
            className="kesta-btn-ghost"
            onClick={onReset}
            disabled={resetting}
            aria-busy={resetting || undefined}
          >
            <RotateCcw className="h-4 w-4" aria-hidden />
            Reset Power Plans
          </button>
        </div>
        {batterySaver && (
          <p className="mt-4 text-body-sm text-kesta-text-muted" data-testid="battery-saver-state">
            {batterySaverText(batterySaver)}
          </p>
        )}
      </div>
    </div>
  );
}
