import { useEffect, useRef, type ReactNode, type RefObject } from 'react';

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

// A modal dialog over the page: keyboard focus starts on `initialFocus` (or
// the first control), stays inside while it is open and goes back where it
// was when it closes; Escape and a single press beside the card cancel,
// unless `onCancel` is left out while something runs.
export default function ModalDialog({
  labelledBy,
  onCancel,
  initialFocus,
  children,
  className = 'max-w-lg',
}: {
  // The id of the heading inside that names the dialog.
  labelledBy: string;
  onCancel?: () => void;
  initialFocus?: RefObject<HTMLElement>;
  children: ReactNode;
  className?: string;
}) {
  const card = useRef<HTMLDivElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const first = initialFocus?.current ?? card.current?.querySelector<HTMLElement>(FOCUSABLE) ?? card.current;
    first?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        cancel.current?.();
        return;
      }
      if (e.key !== 'Tab' || !card.current) return;
      const inside = [...card.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
      if (inside.length === 0) {
        e.preventDefault();
        card.current.focus();
        return;
      }
      const at = inside.indexOf(document.activeElement as HTMLElement);
      // Wraps at both ends, and pulls focus back in from anywhere outside.
      if (e.shiftKey && at <= 0) {
        e.preventDefault();
        inside[inside.length - 1].focus();
      } else if (!e.shiftKey && (at === -1 || at === inside.length - 1)) {
        e.preventDefault();
        inside[0].focus();
      }
    };
    // A focus that lands outside (a click on the page behind) comes back.
    const onFocus = (e: FocusEvent) => {
      if (card.current && e.target instanceof Node && !card.current.contains(e.target)) {
        (card.current.querySelector<HTMLElement>(FOCUSABLE) ?? card.current).focus();
      }
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('focusin', onFocus);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('focusin', onFocus);
      if (before && before.isConnected) before.focus();
    };
  }, [initialFocus]);

  return (
    <div
      className="fixed inset-0 z-[200] flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm"
      onMouseDown={(e) => {
        // The second press of a double click that opened the dialog lands
        // beside its card: it is no answer, or a double click on a guarded
        // button would close its question before it could be read.
        if (e.target === e.currentTarget && e.detail < 2) cancel.current?.();
      }}
      data-testid="dialog-layer"
    >
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        tabIndex={-1}
        className={`kesta-panel w-full space-y-4 rounded-2xl p-6 outline-none ${className}`}
      >
        {children}
      </div>
    </div>
  );
}
