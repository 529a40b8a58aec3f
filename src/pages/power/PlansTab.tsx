import clsx from 'clsx';
import { motion } from 'framer-motion';
import { AlertTriangle, Battery, CheckCircle, Cpu, Gauge, Zap, type LucideIcon } from 'lucide-react';
import EmptyState from '../../components/ui/EmptyState';
import ExpandableCard from '../../components/ui/ExpandableCard';
import Spinner from '../../components/ui/Spinner';
import type { PowerScheme } from '../../features/power/power.data';
import { settingRows, type PlanCard } from '../../features/power/powerPlans';

const schemeIcon: Record<PowerScheme, { icon: LucideIcon; tone: string }> = {
  ultimate: { icon: Zap, tone: 'text-kesta-accent' },
  'high-performance': { icon: Gauge, tone: 'text-kesta-success' },
  'power-saver': { icon: Battery, tone: 'text-kesta-info' },
  balanced: { icon: Cpu, tone: 'text-kesta-warning' },
  custom: { icon: Cpu, tone: 'text-kesta-warning' },
};

interface PlansTabProps {
  plans: PlanCard[];
  loading: boolean;
  loadError: string | null;
  expandedPlan: string | null;
  onExpand: (guid: string) => void;
  onActivate: (plan: PlanCard) => void;
  canActivate: (plan: PlanCard) => boolean;
}

export default function PlansTab({ plans, loading, loadError, expandedPlan, onExpand, onActivate, canActivate }: PlansTabProps) {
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
                    <div className="flex min-w-0 flex-wrap items-center gap-2">
                      <span className="break-all text-heading-sm font-semibold" title={plan.name}>
                        {plan.name}
                      </span>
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
