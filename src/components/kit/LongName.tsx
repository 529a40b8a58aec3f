import clsx from 'clsx';
import type { ReactNode } from 'react';

interface LongNameProps {
  text: string;
  // How many lines the name may take before it is cut with an ellipsis;
  // null shows it whole.
  lines?: 1 | 2 | 3 | null;
  // A path: it may also break after each backslash or slash, so that it
  // wraps between folder names rather than inside one.
  path?: boolean;
  className?: string;
  testId?: string;
}

const clamp = { 1: 'line-clamp-1', 2: 'line-clamp-2', 3: 'line-clamp-3' } as const;

function pathParts(text: string): ReactNode[] {
  const parts = text.split(/(?<=[\\/])/);
  return parts.flatMap((part, i) => (i < parts.length - 1 ? [part, <wbr key={i} />] : [part]));
}

// A name the user or the machine chose, in a table cell or a list row. Such
// a name may be hundreds of characters without a space: it wraps anywhere
// (so it never sets its column's width and pushes the row's controls out of
// view) and is cut after a few lines, the whole name in its tooltip.
export default function LongName({ text, lines = 2, path, className, testId }: LongNameProps) {
  return (
    <span
      className={clsx('[overflow-wrap:anywhere]', lines === null ? 'block' : clamp[lines], className)}
      title={text}
      data-testid={testId}
    >
      {path ? pathParts(text) : text}
    </span>
  );
}
