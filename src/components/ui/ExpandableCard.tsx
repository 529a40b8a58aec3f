import clsx from 'clsx';
import { ChevronDown } from 'lucide-react';
import { useId, type ReactNode } from 'react';

interface ExpandableCardProps {
  header: ReactNode;
  expanded: boolean;
  onToggle: () => void;
  children: ReactNode;
  className?: string;
  // Controls drawn beside the header that must not toggle the card.
  actions?: ReactNode;
  toggleLabel?: string;
}

// A card whose details open under its header. The open state belongs to the
// page, so a page can open one card at a time or several.
export default function ExpandableCard({ header, expanded, onToggle, children, className, actions, toggleLabel }: ExpandableCardProps) {
  const bodyId = useId();
  return (
    <div className={clsx('kesta-card-sm', className)}>
      <div className="flex items-start gap-3">
        <button
          type="button"
          className="flex min-w-0 flex-1 items-start gap-3 text-left"
          aria-expanded={expanded}
          aria-controls={bodyId}
          aria-label={toggleLabel}
          onClick={onToggle}
        >
          <div className="min-w-0 flex-1">{header}</div>
          <ChevronDown
            className={clsx('mt-1 h-4 w-4 shrink-0 text-kesta-text-muted transition-transform', expanded && 'rotate-180')}
            aria-hidden
          />
        </button>
        {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
      </div>
      {expanded && (
        <div id={bodyId} className="mt-4 border-t pt-4">
          {children}
        </div>
      )}
    </div>
  );
}
