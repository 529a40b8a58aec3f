import clsx from 'clsx';
import { AlertTriangle, Check, Copy, type LucideIcon } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { copyText } from '../../lib/copy';

type CopyState = 'idle' | 'copied' | 'refused';

const copyTitle: Record<CopyState, string> = {
  idle: 'Copy to clipboard',
  copied: 'Copied',
  refused: 'The clipboard refused the text',
};

interface DetailRowProps {
  label: string;
  // Shown cut with an ellipsis when too long; copied whole.
  value: string;
  icon?: LucideIcon;
  // A small button that copies `value` and shows, on the button, whether
  // the clipboard took it.
  copyable?: boolean;
  // Long values wrap onto more lines instead of being cut.
  wrap?: boolean;
  className?: string;
}

// One label and value line of a details card. A long value is cut with an
// ellipsis (the whole of it in its tooltip and copy) unless it may wrap.
export default function DetailRow({ label, value, icon: Icon, copyable, wrap, className }: DetailRowProps) {
  const [state, setState] = useState<CopyState>('idle');
  const reset = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(reset.current), []);

  const copy = async () => {
    const ok = await copyText(value);
    clearTimeout(reset.current);
    setState(ok ? 'copied' : 'refused');
    reset.current = setTimeout(() => setState('idle'), 2000);
  };

  const StateIcon = state === 'copied' ? Check : state === 'refused' ? AlertTriangle : Copy;
  return (
    <div
      className={clsx('flex min-w-0 items-center justify-between gap-3 border-b border-kesta-border/50 py-2', className)}
      data-testid={`row-${label}`}
    >
      <span className="flex shrink-0 items-center gap-1.5 text-body-sm text-kesta-text-muted">
        {Icon && <Icon className="h-3.5 w-3.5" aria-hidden />}
        {label}
      </span>
      <span className="flex min-w-0 items-center gap-1.5">
        <span
          className={clsx('text-right text-body-sm', wrap ? 'break-words' : 'truncate')}
          title={value}
          data-testid="row-value"
        >
          {value}
        </span>
        {copyable && (
          <button
            type="button"
            className={clsx(
              'kesta-btn-ghost shrink-0 rounded p-1',
              state === 'copied' && 'text-kesta-success',
              state === 'refused' && 'text-kesta-warning',
            )}
            title={copyTitle[state]}
            aria-label={`${copyTitle[state]}: ${label}`}
            data-copy-state={state}
            onClick={() => void copy()}
          >
            <StateIcon className="h-3.5 w-3.5" aria-hidden />
          </button>
        )}
      </span>
    </div>
  );
}
