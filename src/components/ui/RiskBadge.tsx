import clsx from 'clsx';

const riskClass: Record<string, string> = {
  low: 'kesta-badge-success',
  medium: 'kesta-badge-warning',
  high: 'kesta-badge-error',
  extreme: 'kesta-badge-error',
};

// "{risk} risk" in the colour of its level; an unknown level is drawn dim.
export default function RiskBadge({ risk, className }: { risk: string; className?: string }) {
  return <span className={clsx(riskClass[risk] ?? 'kesta-badge-dim', className)}>{risk} risk</span>;
}
