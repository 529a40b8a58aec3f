import clsx from 'clsx';
import { motion } from 'framer-motion';
import { Database, Gauge, Maximize2, Minimize2, RotateCcw } from 'lucide-react';
import ProgressBar from '../../components/ui/ProgressBar';
import { SAMPLE_NOTES, type MetricStatus, type PerformanceMetric } from '../Performance.data';
import SampleNote from './SampleNote';

export default function MetricsTab({ metrics }: { metrics: PerformanceMetric[] }) {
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
