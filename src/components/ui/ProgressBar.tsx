import clsx from 'clsx';
import { barWidth } from '../../lib/percent';

// The design system's track and fill; `percent` outside 0..100 is held inside.
export default function ProgressBar({ percent, className, barClassName, label }: { percent: number; className?: string; barClassName?: string; label?: string }) {
  return (
    <div className={clsx('kesta-progress', className)} role="progressbar" aria-label={label} aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(Number.isFinite(percent) ? Math.min(100, Math.max(0, percent)) : 0)}>
      <div className={clsx('kesta-progress-bar', barClassName)} style={{ width: barWidth(percent) }} />
    </div>
  );
}
