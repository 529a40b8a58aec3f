import { AlertTriangle } from 'lucide-react';

// What a page shows in place of its readings while they cannot be read:
// the failure's own text and a Retry that asks again, busy while it asks
// when the caller says so.
export default function RetryCard({
  heading,
  message,
  onRetry,
  busy,
  testId,
}: {
  heading?: string;
  message: string;
  onRetry: () => void;
  busy?: boolean;
  testId?: string;
}) {
  return (
    <div className="kesta-card mx-auto mt-12 max-w-lg text-center" role="alert" data-testid={testId}>
      {heading ? (
        <>
          <AlertTriangle className="mx-auto h-10 w-10 text-kesta-warning" aria-hidden />
          <h2 className="mt-4 text-heading-md font-semibold">{heading}</h2>
          <p className="mt-2 text-body-sm text-kesta-text-muted">{message}</p>
        </>
      ) : (
        <p className="text-kesta-error">{message}</p>
      )}
      <button type="button" className="kesta-btn-primary mt-6" onClick={onRetry} disabled={busy} aria-busy={busy || undefined}>
        Retry
      </button>
    </div>
  );
}
