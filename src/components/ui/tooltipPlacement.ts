export type TooltipSide = 'top' | 'bottom' | 'left' | 'right';
export type TooltipAlign = 'start' | 'center' | 'end';

export interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

export const TOOLTIP_GAP = 8;
export const VIEWPORT_MARGIN = 8;

// Where a tooltip of `size` goes beside `trigger`: `gap` away on `side`,
// lined up by `align`, and then pushed back inside the window with a margin
// so a tooltip near an edge (the privilege chip at the right end of the top
// bar) is never cut off.
export function placeTooltip(
  trigger: Box,
  size: { width: number; height: number },
  side: TooltipSide,
  align: TooltipAlign,
  viewport: { width: number; height: number },
): { top: number; left: number } {
  let top: number;
  let left: number;
  if (side === 'top' || side === 'bottom') {
    top = side === 'bottom' ? trigger.top + trigger.height + TOOLTIP_GAP : trigger.top - size.height - TOOLTIP_GAP;
    if (align === 'start') left = trigger.left;
    else if (align === 'end') left = trigger.left + trigger.width - size.width;
    else left = trigger.left + (trigger.width - size.width) / 2;
  } else {
    left = side === 'right' ? trigger.left + trigger.width + TOOLTIP_GAP : trigger.left - size.width - TOOLTIP_GAP;
    if (align === 'start') top = trigger.top;
    else if (align === 'end') top = trigger.top + trigger.height - size.height;
    else top = trigger.top + (trigger.height - size.height) / 2;
  }
  const clamp = (value: number, extent: number, room: number) =>
    Math.max(VIEWPORT_MARGIN, Math.min(value, room - extent - VIEWPORT_MARGIN));
  return { top: clamp(top, size.height, viewport.height), left: clamp(left, size.width, viewport.width) };
}
