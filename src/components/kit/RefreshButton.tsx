import clsx from 'clsx';
import { RefreshCw } from 'lucide-react';
import { useBusy } from './useBusyIds';

// The page header's reload button: busy and spinning from its click to the
// answer, so a double click reloads once. A page whose reload is also driven
// from elsewhere (a poll, a tab) passes its own `busy`.
export default function RefreshButton({
  onRefresh,
  busy,
  label = 'Refresh',
  busyLabel,
  disabled,
}: {
  onRefresh: () => Promise<unknown> | void;
  busy?: boolean;
  label?: string;
  busyLabel?: string;
  disabled?: boolean;
}) {
  const own = useBusy();
  const spinning = busy === true || own.busy;
  return (
    <button
      type="button"
      className="kesta-btn-secondary"
      disabled={spinning || disabled}
      aria-busy={spinning}
      onClick={() => void own.run(async () => onRefresh())}
    >
      <RefreshCw className={clsx('h-4 w-4', spinning && 'animate-spin')} aria-hidden />
      {spinning && busyLabel ? busyLabel : label}
    </button>
  );
}
