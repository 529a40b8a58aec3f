import clsx from 'clsx';
import { Loader2 } from 'lucide-react';

// A centred turning loader for a page or a card that is still reading.
export default function Spinner({ label = 'Loading', className }: { label?: string; className?: string }) {
  return (
    <div className={clsx('flex items-center justify-center py-12', className)} role="status" aria-label={label}>
      <Loader2 className="h-8 w-8 animate-spin text-kesta-accent" aria-hidden />
    </div>
  );
}
