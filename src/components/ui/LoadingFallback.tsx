// Shown while a page's chunk loads, in place of everything inside the
// loading boundary.
export default function LoadingFallback() {
  return (
    <div className="flex min-h-screen w-full flex-col items-center justify-center gap-4 bg-kesta-bg" role="status">
      <div className="relative h-16 w-16">
        <div className="absolute inset-0 animate-spin-slow rounded-full border-4 border-kesta-border border-t-kesta-accent" />
        <div
          className="absolute inset-0 animate-spin-slow rounded-full border-4 border-kesta-border border-r-kesta-accent-light"
          style={{ animationDirection: 'reverse' }}
        />
      </div>
      <p className="text-body text-kesta-text-muted">Loading...</p>
    </div>
  );
}
