import clsx from 'clsx';

interface LongNameProps {
  text: string;
  // How many lines the name may take before it is cut with an ellipsis.
  lines?: 1 | 2 | 3;
  className?: string;
  testId?: string;
}

const clamp = { 1: 'line-clamp-1', 2: 'line-clamp-2', 3: 'line-clamp-3' } as const;

// A name the user or the machine chose, in a table cell or a list row. Such
// a name may be hundreds of characters without a space: it wraps anywhere
// (so it never sets its column's width and pushes the row's controls out of
// view) and is cut after a few lines, the whole name in its tooltip.
export default function LongName({ text, lines = 2, className, testId }: LongNameProps) {
  return (
    <span
      className={clsx('[overflow-wrap:anywhere]', clamp[lines], className)}
      title={text}
      data-testid={testId}
    >
      {text}
    </span>
  );
}
