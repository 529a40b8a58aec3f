import { ChevronDown, Loader2 } from 'lucide-react';

// Under a list that holds only the newest rows of a longer history: says
// how many are shown, and fetches the next older ones.
export default function OlderRowsNote({
  shown,
  total,
  busy,
  onShowOlder,
}: {
  shown: number;
  total: number;
  busy: boolean;
  onShowOlder: () => void;
}) {
  if (total <= shown) return null;
  return (
    <div className="kesta-card-sm flex flex-wrap items-center justify-between gap-3" data-testid="older-rows">
      <p className="text-body-sm text-kesta-text-muted" role="status">
        Showing the newest {shown} of {total} changes; {total - shown} older {total - shown === 1 ? 'is' : 'are'} not shown.
      </p>
      <button type="button" className="kesta-btn-secondary kesta-btn-sm" disabled={busy} onClick={onShowOlder}>
        {busy ? <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden /> : <ChevronDown className="h-3.5 w-3.5" aria-hidden />}
        Show older
      </button>
    </div>
  );
}
