import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

interface EmptyStateProps {
  icon: LucideIcon;
  title: string;
  description?: ReactNode;
  action?: ReactNode;
}

export default function EmptyState({ icon: Icon, title, description, action }: EmptyStateProps) {
  return (
    <div className="kesta-empty-state">
      <Icon className="kesta-empty-icon h-12 w-12" aria-hidden />
      <p className="kesta-empty-title">{title}</p>
      {description && <p className="kesta-empty-description">{description}</p>}
      {action && <div className="mt-4">{action}</div>}
    </div>
  );
}
