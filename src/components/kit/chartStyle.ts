// One look for every usage chart: series colours, grid, axes and tooltip.
export const seriesColor = {
  cpu: '#E63946',
  ram: '#3498DB',
  gpu: '#2ECC71',
} as const;

// Grid, axes and tooltip take the look's colours from the stylesheet's
// custom properties, so charts follow the theme.
export const chartGrid = { strokeDasharray: '3 3', stroke: 'var(--color-border)', vertical: false } as const;

export const chartAxis = { stroke: 'var(--color-text-dim)', fontSize: 11, tickLine: false } as const;

export const chartTooltip = {
  contentStyle: { background: 'var(--color-panel)', border: '1px solid var(--color-border)', borderRadius: 8, color: 'var(--color-text)' },
  labelStyle: { color: 'var(--color-text-muted)' },
} as const;

// A vertical fill gradient of `color`: `top` opacity near the top,
// transparent at the bottom. Ids must be unique on the page.
export function gradientStops(color: string, top: number) {
  return [
    { offset: '5%', color, opacity: top },
    { offset: '95%', color, opacity: 0 },
  ];
}
