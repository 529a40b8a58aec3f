import type { ReactNode } from 'react';

// Title, subtitle and the page's own buttons at the right.
export default function PageHeader({ title, subtitle, actions }: { title: string; subtitle?: string; actions?: ReactNode }) {
  return (
    <div className="mb-6 flex flex-wrap items-start justify-between gap-4">
      <div>
        <h1 className="text-display-sm font-bold">{title}</h1>
        {subtitle && <p className="mt-1 text-body-sm text-kesta-text-muted">{subtitle}</p>}
      </div>
      {actions && <div className="flex flex-wrap items-center gap-2">{actions}</div>}
    </div>
  );
}
