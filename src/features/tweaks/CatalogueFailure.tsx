import { RefreshCw } from 'lucide-react';
import RetryCard from '../../components/kit/RetryCard';
import { loadTweaks, useTweakStore } from './tweakStore';

export const CATALOGUE_UNREAD_TITLE = 'Tweaks could not be read';

// Stands where a page's tweak rows would be while the catalogue cannot be
// read: rows drawn from no catalogue would all claim the setting cannot be
// changed, which is not what happened. It reads nothing by itself; the page
// has read already, and Retry reads again (through the page's own read when
// it gives one). `compact` fits it into a small card.
export default function CatalogueFailure({ onRetry, compact }: { onRetry?: () => Promise<unknown>; compact?: boolean }) {
  const error = useTweakStore((s) => s.error);
  const loading = useTweakStore((s) => s.loading);
  const retry = () => void (onRetry ? onRetry() : loadTweaks());
  if (!compact) {
    return <RetryCard heading={CATALOGUE_UNREAD_TITLE} message={error ?? ''} onRetry={retry} busy={loading} testId="catalogue-failure" />;
  }
  return (
    <div className="space-y-2" role="alert" data-testid="catalogue-failure">
      <p className="text-body-sm text-kesta-error">
        {CATALOGUE_UNREAD_TITLE}: {error}
      </p>
      <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={retry} disabled={loading} aria-busy={loading || undefined}>
        <RefreshCw className="h-3.5 w-3.5" aria-hidden />
        Retry
      </button>
    </div>
  );
}
