import clsx from 'clsx';
import { AlertTriangle, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import RefreshButton from '../../components/kit/RefreshButton';
import EmptyState from '../../components/ui/EmptyState';

// A column heading; a hidden one names its column for screen readers only.
export type Column = string | { label: string; hidden: true };

// The tabs' lists of the machine's own entries: why the list could not be
// read, that it is empty, or the table of its rows. A list that failed is
// never drawn as an empty one.
export function ListTable({
  columns,
  count,
  error = null,
  errorTitle,
  empty,
  bounded = true,
  children,
}: {
  columns: readonly Column[];
  count: number;
  error?: string | null;
  errorTitle?: string;
  empty?: { icon: LucideIcon; title: string; description: string };
  // A bounded table scrolls in its own box, for lists that grow long.
  bounded?: boolean;
  children: ReactNode;
}) {
  if (error !== null) return <EmptyState icon={AlertTriangle} title={errorTitle ?? 'The list could not be read'} description={error} />;
  if (count === 0 && empty) return <EmptyState icon={empty.icon} title={empty.title} description={empty.description} />;
  return (
    <div className={clsx(bounded ? 'max-h-[520px] overflow-auto' : 'overflow-x-auto')}>
      <table className="kesta-table kesta-table-snug">
        <thead>
          <tr>
            {columns.map((column) =>
              typeof column === 'string' ? (
                <th key={column}>{column}</th>
              ) : (
                <th key={column.label} aria-label={column.label} />
              ),
            )}
          </tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}

// An entry's state: green for the state it works in, dim otherwise.
export function StateBadge({ good, children }: { good: boolean; children: ReactNode }) {
  return <span className={good ? 'kesta-badge-success' : 'kesta-badge-dim'}>{children}</span>;
}

// A list tab's title, how many entries it holds, and a reload.
export function ListHeading({ title, summary, onRefresh }: { title: string; summary: string; onRefresh: () => Promise<unknown> }) {
  return (
    <div className="mb-4 flex items-center justify-between gap-4">
      <div>
        <h2 className="text-heading-md font-semibold">{title}</h2>
        <p className="text-body-sm text-kesta-text-muted">{summary}</p>
      </div>
      <RefreshButton onRefresh={onRefresh} />
    </div>
  );
}
