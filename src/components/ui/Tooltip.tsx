import clsx from 'clsx';
import {
  Children,
  cloneElement,
  forwardRef,
  isValidElement,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type ReactElement,
  type ReactNode,
  type Ref,
} from 'react';
import { createPortal } from 'react-dom';
import { placeTooltip, type TooltipAlign, type TooltipSide } from './tooltipPlacement';

interface TooltipProps {
  children: ReactNode;
  content?: ReactNode;
  side?: TooltipSide;
  align?: TooltipAlign;
  delay?: number;
  // While true the tooltip stays hidden (its trigger's own panel is open
  // and the tip would lie over it).
  disabled?: boolean;
}

export function TooltipProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export const TooltipTrigger = forwardRef<HTMLElement, { children: ReactNode; asChild?: boolean }>(
  function TooltipTrigger({ children, asChild }, ref) {
    if (asChild && isValidElement(children)) {
      return ref ? cloneElement(children as ReactElement<{ ref?: Ref<HTMLElement> }>, { ref }) : children;
    }
    return (
      <button type="button" ref={ref as Ref<HTMLButtonElement>}>
        {children}
      </button>
    );
  },
);

interface TooltipContentProps {
  children: ReactNode;
  className?: string;
  // Accepted for compatibility; the Tooltip's own side and align decide.
  side?: TooltipSide;
  align?: TooltipAlign;
}

export function TooltipContent({ children, className }: TooltipContentProps) {
  return <div className={clsx('kesta-tooltip', className)}>{children}</div>;
}

// A hover and focus tooltip drawn in a fixed layer on the document body.
export function Tooltip({ children, content, side = 'bottom', align = 'center', delay = 200, disabled = false }: TooltipProps) {
  let body: ReactNode = content === undefined ? null : <TooltipContent>{content}</TooltipContent>;
  let trigger: ReactNode = children;
  if (content === undefined) {
    const parts = Children.toArray(children);
    const found = parts.find((p) => isValidElement(p) && p.type === TooltipContent);
    body = found ?? null;
    trigger = parts.filter((p) => p !== found);
  }

  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<{ top: number; left: number } | null>(null);
  const triggerRef = useRef<HTMLSpanElement>(null);
  const tipRef = useRef<HTMLDivElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const id = useId();

  const show = () => {
    clearTimeout(timer.current);
    if (disabled) return;
    timer.current = setTimeout(() => setOpen(true), delay);
  };
  const hide = () => {
    clearTimeout(timer.current);
    setOpen(false);
    setPosition(null);
  };
  useEffect(() => () => clearTimeout(timer.current), []);
  useEffect(() => {
    if (disabled) {
      clearTimeout(timer.current);
      setOpen(false);
      setPosition(null);
    }
  }, [disabled]);

  useLayoutEffect(() => {
    if (!open || !triggerRef.current || !tipRef.current) return;
    const t = triggerRef.current.getBoundingClientRect();
    const tip = tipRef.current.getBoundingClientRect();
    setPosition(
      placeTooltip(
        { top: t.top, left: t.left, width: t.width, height: t.height },
        { width: tip.width, height: tip.height },
        side,
        align,
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [open, side, align]);

  return (
    <>
      <span
        ref={triggerRef}
        className="inline-flex"
        onMouseEnter={show}
        onMouseLeave={hide}
        onFocus={show}
        onBlur={hide}
        aria-describedby={open ? id : undefined}
      >
        {trigger}
      </span>
      {open &&
        !disabled &&
        body !== null &&
        createPortal(
          <div
            ref={tipRef}
            id={id}
            role="tooltip"
            className="pointer-events-none fixed z-[9999] animate-in"
            style={{
              top: position?.top ?? 0,
              left: position?.left ?? 0,
              visibility: position ? 'visible' : 'hidden',
            }}
          >
            {body}
          </div>,
          document.body,
        )}
    </>
  );
}

export default Tooltip;
