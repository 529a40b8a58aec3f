// Stands in for a page that is not built yet.
export default function PagePlaceholder({ title }: { title: string }) {
  return (
    <div className="space-y-2">
      <h1 className="text-display-sm font-bold">{title}</h1>
      <p className="text-body-sm text-kesta-text-muted">This page is not available yet.</p>
    </div>
  );
}
