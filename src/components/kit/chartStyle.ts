// One look for every usage chart: series colours, grid, axes and tooltip.
export const seriesColor = {
  cpu: '#E63946',
  ram: '#3498DB',
  gpu: '#2ECC71',
} as const;

export const chartGrid = { strokeDasharray: '3 3', stroke: '#2A2A2A', vertical: false } as const;

export const chartAxis = { stroke: '#6B6B6B', fontSize: 11, tickLine: false } as const;

export const chartTooltip = {
  contentStyle: { background: '#141414', border: '1px solid #2A2A2A', borderRadius: 8 },
  labelStyle: { color: '#A0A0A0' },
} as const;

// A vertical fill gradient of `color`: `top` opacity near the top,
// transparent at the bottom. Ids must be unique on the page.
export function gradientStops(color: string, top: number) {
  return [
    { offset: '5%', color, opacity: top },
    { offset: '95%', color, opacity: 0 },
  ];
}
