import clsx from 'clsx';
import { motion } from 'framer-motion';
import {
  AlertTriangle,
  Battery,
  CheckCircle,
  Cpu,
  Database,
  Download,
  Gauge,
  Heart,
  Layers,
  Monitor,
  Moon,
  RefreshCw,
  RotateCcw,
  Settings,
  TrendingUp,
  Usb,
  Wifi,
  Wind,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useLatestRequest } from '../api/latestRequest';
import { useNotify } from '../components/kit/notify';
import TweakListCard from '../features/tweaks/TweakListCard';
import { useBusyIds } from '../components/kit/useBusyIds';
import EmptyState from '../components/ui/EmptyState';
import ExpandableCard from '../components/ui/ExpandableCard';
import PageHeader from '../components/ui/PageHeader';
import ProgressBar from '../components/ui/ProgressBar';
import Spinner from '../components/ui/Spinner';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { errorText } from '../lib/bridge';
import { askConfirm, askText } from '../lib/dialogs';
import type { PowerPlanInfo } from '../api/types';
import { useAppStore } from '../store/appStore';
import { api } from '../api/client';
import {
  advancedPowerSettings,
  customPlanDescription,
  knownSchemes,
  powerProfiles,
  sampleBattery,
  texts,
  type PowerPlanSettings,
  type PowerScheme,
} from './PowerManagement.data';

type TabId = 'plans' | 'profiles' | 'advanced' | 'battery';

const tabs: TabItem<TabId>[] = [
  { id: 'plans', label: 'Power Plans', icon: Battery },
  { id: 'profiles', label: 'Quick Profiles', icon: Layers },
  { id: 'advanced', label: 'Advanced Settings', icon: Settings },
  { id: 'battery', label: 'Battery Health', icon: TrendingUp },
];

interface PlanCard extends PowerPlanInfo {
  scheme: PowerScheme;
  description: string;
  settings: PowerPlanSettings | null;
}

// A plan as the machine lists it, with the fixed texts of the Windows
// scheme it is (by GUID); anything else is a custom plan.
export function describePlan(plan: PowerPlanInfo): PlanCard {
  const known = knownSchemes[String(plan.guid).toLowerCase()];
  if (known) return { ...plan, scheme: known.scheme, description: known.description, settings: known.settings };
  return { ...plan, scheme: 'custom', description: customPlanDescription, settings: null };
}

const schemeIcon: Record<PowerScheme, { icon: LucideIcon; tone: string }> = {
  ultimate: { icon: Zap, tone: 'text-kesta-accent' },
  'high-performance': { icon: Gauge, tone: 'text-kesta-success' },
  'power-saver': { icon: Battery, tone: 'text-kesta-info' },
  balanced: { icon: Cpu, tone: 'text-kesta-warning' },
  custom: { icon: Cpu, tone: 'text-kesta-warning' },
};

const minutes = (m: number) => (m === 0 ? 'Never' : `${m} min`);

export function settingRows(s: PowerPlanSettings): { label: string; value: string; icon: LucideIcon }[] {
  return [
    { label: 'Min Processor State', value: `${s.processorMinState}%`, icon: Cpu },
    { label: 'Max Processor State', value: `${s.processorMaxState}%`, icon: Cpu },
    { label: 'Cooling Policy', value: s.coolingPolicy === 'active' ? 'Active (Fan)' : 'Passive (Throttle)', icon: Wind },
    { label: 'Display Timeout', value: `${s.displayTimeout} min`, icon: Monitor },
    { label: 'Sleep Timeout', value: minutes(s.sleepTimeout), icon: Moon },
    { label: 'Hibernate Timeout', value: minutes(s.hibernateTimeout), icon: Battery },
    { label: 'USB Selective Suspend', value: s.usbSelectiveSuspend ? 'Enabled' : 'Disabled', icon: Usb },
    { label: 'PCIe ASPM', value: s.pcieAspm.toUpperCase(), icon: Database },
    { label: 'Wireless Power Saving', value: s.wirelessPowerSaving.replace('-', ' '), icon: Wifi },
  ];
}

export default function PowerManagement() {
  const isAdmin = useAppStore((s) => s.isAdmin);
  const notify = useNotify();
  const { isBusy, run } = useBusyIds();
  const [plans, setPlans] = useState<PlanCard[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [activeTab, setActiveTab] = useState<TabId>('plans');
  const [expandedPlan, setExpandedPlan] = useState<string | null>(null);
  // Only the newest read of the list may write it.
  const requests = useLatestRequest();

  const load = useCallback(async () => {
    const request = requests.begin();
    setLoading(true);
    try {
      const list = await api.getPowerPlans();
      if (!request.isCurrent()) return;
      setPlans(Array.isArray(list) ? list.map(describePlan) : []);
      setLoadError(null);
    } catch (err) {
      if (!request.isCurrent()) return;
      console.error('Failed to load power plans:', err);
      setLoadError(errorText(err));
    }
    setLoading(false);
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const activate = (plan: PlanCard) =>
    run(plan.guid, async () => {
      try {
        await api.setActivePowerPlan(plan.guid);
        notify.success('Power Plan Changed', `Switched to ${plan.name} power plan`);
      } catch (err) {
        notify.error('Failed to Change Plan', errorText(err));
      }
      // What the machine now has active, whichever way the change went.
      await load();
    });

  const createPlan = async () => {
    const name = await askText(texts.namePrompt);
    if (name === null || name === '') return;
    try {
      await api.createPowerPlan(name);
      notify.success('Custom Plan Created', `"${name}" was created (based on High Performance) and activated.`);
    } catch (err) {
      notify.error('Failed to Create Plan', errorText(err));
    }
    // A failed later step can leave the copy behind; the list shows it.
    await load();
  };

  const enableBatterySaver = async () => {
    if (!isAdmin) {
      notify.error('Admin Required', 'Battery Saver requires administrator privileges');
      return;
    }
    try {
      await api.setBatterySaver(true);
      notify.success('Battery Saver', 'Battery Saver enabled');
    } catch (err) {
      notify.error('Failed', errorText(err));
    }
  };

  const resetPlans = async () => {
    if (!isAdmin) {
      notify.error('Admin Required', 'Reset power plans requires administrator privileges');
      return;
    }
    if (!(await askConfirm(texts.resetQuestion))) return;
    try {
      await api.resetPowerPlans();
      notify.success('Power Plans Reset', 'All power plans restored to Windows defaults');
    } catch (err) {
      notify.error('Failed', errorText(err));
    }
    await load();
  };

  return (
    <div className="space-y-6">
      <PageHeader
        title="Power Management"
        subtitle="Power plans, profiles, and advanced energy settings"
        actions={
          <>
            <button type="button" className="kesta-btn-secondary" onClick={() => void load()} disabled={loading}>
              <RefreshCw className={clsx('h-4 w-4', loading && 'animate-spin')} aria-hidden />
              Refresh
            </button>
            <button type="button" className="kesta-btn-primary" onClick={() => void createPlan()}>
              <Settings className="h-4 w-4" aria-hidden />
              Create Custom Plan
            </button>
          </>
        }
      />
      <Tabs tabs={tabs} active={activeTab} onChange={setActiveTab} label="Power management sections" />

      {activeTab === 'plans' && (
        <PlansTab
          plans={plans}
          loading={loading}
          loadError={loadError}
          expandedPlan={expandedPlan}
          onExpand={(guid) => setExpandedPlan((cur) => (cur === guid ? null : guid))}
          onActivate={(plan) => void activate(plan)}
          canActivate={(plan) => isAdmin && !isBusy(plan.guid)}
        />
      )}
      {activeTab === 'profiles' && <ProfilesTab />}
      {activeTab === 'advanced' && (
        <TweakListCard title="Advanced Power Settings" entries={advancedPowerSettings} icon={Settings} compact />
      )}
      {activeTab === 'battery' && (
        <BatteryTab
          isAdmin={isAdmin}
          onBatterySaver={() => void enableBatterySaver()}
          onCalibrate={() => notify.info('Battery Calibration', texts.calibration)}
          onReset={() => void resetPlans()}
        />
      )}
    </div>
  );
}

interface PlansTabProps {
  plans: PlanCard[];
  loading: boolean;
  loadError: string | null;
  expandedPlan: string | null;
  onExpand: (guid: string) => void;
  onActivate: (plan: PlanCard) => void;
  canActivate: (plan: PlanCard) => boolean;
}

function PlansTab({ plans, loading, loadError, expandedPlan, onExpand, onActivate, canActivate }: PlansTabProps) {
  if (loading) return <Spinner label="Reading power plans" />;
  if (loadError !== null) {
    return (
      <div className="kesta-card">
        <EmptyState icon={AlertTriangle} title="Power plans could not be read" description={loadError} />
      </div>
    );
  }
  if (plans.length === 0) {
    return (
      <div className="kesta-card">
        <EmptyState icon={Battery} title="No power plans" description="Windows listed no power plans." />
      </div>
    );
  }
  return (
    <div className="space-y-4" data-testid="power-plans">
      {plans.map((plan, i) => {
        const { icon: Icon, tone } = schemeIcon[plan.scheme];
        const expanded = expandedPlan === plan.guid;
        return (
          <motion.div
            key={plan.guid}
            initial={{ opacity: 0, y: 8 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: i * 0.1 }}
            data-testid="power-plan"
            data-guid={plan.guid}
            data-active={plan.isActive}
          >
            <ExpandableCard
              className={clsx(plan.isActive && 'ring-2 ring-kesta-accent/50')}
              expanded={expanded}
              onToggle={() => onExpand(plan.guid)}
              toggleLabel={`${expanded ? 'Hide' : 'Show'} settings of ${plan.name}`}
              header={
                <div className="flex items-center gap-4">
                  <span
                    className={clsx(
                      'flex h-12 w-12 shrink-0 items-center justify-center rounded-xl',
                      plan.isActive ? 'bg-kesta-accent/10' : 'bg-kesta-border/50',
                    )}
                  >
                    <Icon className={clsx('h-6 w-6', plan.isActive ? tone : 'text-kesta-text-muted')} aria-hidden />
                  </span>
                  <div className="min-w-0">
                    <div className="flex flex-wrap items-center gap-2">
                      <span className="text-heading-sm font-semibold">{plan.name}</span>
                      {plan.isActive && <span className="kesta-badge-success">Active</span>}
                      {plan.scheme === 'ultimate' && <span className="kesta-badge-accent">Ultimate</span>}
                      {plan.scheme === 'custom' && <span className="kesta-badge-dim">Custom</span>}
                    </div>
                    <p className="mt-0.5 text-body-sm text-kesta-text-muted">{plan.description}</p>
                  </div>
                </div>
              }
              actions={
                !plan.isActive && (
                  <button
                    type="button"
                    className="kesta-btn-primary kesta-btn-sm"
                    disabled={!canActivate(plan)}
                    onClick={() => onActivate(plan)}
                    aria-label={`Activate ${plan.name}`}
                  >
                    <CheckCircle className="h-4 w-4" aria-hidden />
                    Activate
                  </button>
                )
              }
            >
              {plan.settings ? (
                <>
                  <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
                    {settingRows(plan.settings).map(({ label, value, icon: RowIcon }) => (
                      <div key={label} className="flex items-start gap-2">
                        <RowIcon className="mt-0.5 h-4 w-4 shrink-0 text-kesta-text-dim" aria-hidden />
                        <div>
                          <p className="text-xs text-kesta-text-muted">{label}</p>
                          <p className="text-body-sm font-medium">{value}</p>
                        </div>
                      </div>
                    ))}
                  </div>
                  <p className="mt-4 text-xs text-kesta-text-dim">
                    Windows&apos; default values for this scheme, not read from this PC.
                  </p>
                </>
              ) : (
                <p className="text-body-sm text-kesta-text-muted">
                  The settings of a custom plan are not read. Plan GUID:{' '}
                  <span className="font-mono text-xs">{plan.guid}</span>
                </p>
              )}
            </ExpandableCard>
          </motion.div>
        );
      })}
    </div>
  );
}

function ProfilesTab() {
  return (
    <div className="kesta-grid-2">
      {powerProfiles.map((profile, i) => {
        const Icon = profile.icon;
        return (
          <motion.div
            key={profile.id}
            className="kesta-card flex flex-col"
            initial={{ opacity: 0, y: 8 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: i * 0.1 }}
          >
            <div className="flex items-start gap-4">
              <span className="flex h-14 w-14 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
                <Icon className="h-7 w-7 text-kesta-accent" aria-hidden />
              </span>
              <div className="min-w-0">
                <h3 className="text-heading-sm font-semibold">{profile.name}</h3>
                <p className="text-xs text-kesta-text-muted">{profile.tweaks.length} optimizations</p>
              </div>
            </div>
            <p className="mt-3 text-body-sm text-kesta-text-muted">{profile.description}</p>
            <div className="mt-3 flex flex-wrap gap-2">
              {profile.tweaks.slice(0, 3).map((id) => (
                <span key={id} className="kesta-badge-info">
                  {id}
                </span>
              ))}
              {profile.tweaks.length > 3 && (
                <span className="kesta-badge-dim">+{profile.tweaks.length - 3} more</span>
              )}
            </div>
            <div className="mt-auto pt-4">
              {/* The profiles' settings have no command behind them yet. */}
              <button type="button" className="kesta-btn-primary w-full" disabled>
                <Zap className="h-4 w-4" aria-hidden />
                Apply Profile
              </button>
              <p className="mt-2 text-center text-xs text-kesta-text-dim">Not available yet: listed for reference.</p>
            </div>
          </motion.div>
        );
      })}
    </div>
  );
}

type Health = 'good' | 'warning' | 'critical';
const healthDot: Record<Health, string> = {
  good: 'bg-kesta-success',
  warning: 'bg-kesta-warning',
  critical: 'bg-kesta-error',
};

export function batteryFigures(b: typeof sampleBattery) {
  const cycles: [string, Health] = b.cycleCount < 300 ? ['Low', 'good'] : b.cycleCount < 500 ? ['Moderate', 'warning'] : ['High', 'critical'];
  const wear: Health = b.health > 90 ? 'good' : b.health > 80 ? 'warning' : 'critical';
  return {
    designCapacity: `${(b.designCapacity / 1000).toFixed(0)} Wh`,
    currentCapacity: `${(b.fullChargeCapacity / 1000).toFixed(1)} Wh`,
    health: `${b.health}%`,
    cycleCount: String(b.cycleCount),
    currentCharge: `${(b.currentCapacity / 1000).toFixed(1)} Wh (${Math.round((b.currentCapacity / b.fullChargeCapacity) * 100)}%)`,
    voltage: `${b.voltage} V`,
    dischargeRate: `${b.dischargeRate} W`,
    estimatedTime: b.estimatedTime,
    analysis: [
      { label: 'Capacity Retention', value: `${b.health}%`, status: 'good' as Health },
      { label: 'Cycle Count', value: cycles[0], status: cycles[1] },
      { label: 'Wear Level', value: `${(100 - b.health).toFixed(1)}%`, status: wear },
      { label: 'Estimated Lifespan', value: '2-3 years remaining', status: 'good' as Health },
    ],
  };
}

interface BatteryTabProps {
  isAdmin: boolean;
  onBatterySaver: () => void;
  onCalibrate: () => void;
  onReset: () => void;
}

function BatteryTab({ isAdmin, onBatterySaver, onCalibrate, onReset }: BatteryTabProps) {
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
        <h3 className="mb-4 text-heading-md font-semibold">Battery Optimization</h3>
        <div className="flex flex-wrap items-start gap-3">
          <button type="button" className="kesta-btn-primary" disabled={!isAdmin} onClick={onBatterySaver}>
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
          <button type="button" className="kesta-btn-ghost" disabled={!isAdmin} onClick={onReset}>
            <RotateCcw className="h-4 w-4" aria-hidden />
            Reset Power Plans
          </button>
        </div>
      </div>
    </div>
  );
}
