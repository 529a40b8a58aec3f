import { memo } from 'react';
import { Area, AreaChart, CartesianGrid, ResponsiveContainer, Tooltip as ChartTooltip, XAxis, YAxis } from 'recharts';
import { chartAxis, chartGrid, chartTooltip, gradientStops, seriesColor } from '../components/kit/chartStyle';
import { clockLabel } from '../lib/history';
import type { UsagePoint } from '../store/usageHistory';

// A history point as the chart draws it. The GPU value is absent while the
// snapshot lists no GPU, so its series gets no point then.
interface Sample {
  time: string;
  cpu: number;
  ram: number;
  gpu?: number;
}

const sampleOf = (p: UsagePoint): Sample => ({ ...p, time: clockLabel(new Date(p.at), true) });

// The chart and its library come in a chunk of their own, after the cards
// are on screen. Drawn again only when its points change.
function DashboardChart({ points }: { points: readonly UsagePoint[] }) {
  const samples = points.map(sampleOf);
  // Something to draw the axes on before the first sample.
  const data: Sample[] = samples.length > 0 ? samples : [{ time: '', cpu: 0, ram: 0 }];
  const hasRam = samples.length > 0;
  const hasGpu = samples.some((s) => s.gpu !== undefined);
  const series = [
    { key: 'cpu' as const, shown: true },
    { key: 'ram' as const, shown: hasRam },
    { key: 'gpu' as const, shown: hasGpu },
  ].filter((s) => s.shown);
  return (
    <div className="h-64" data-testid="usage-history" data-samples={samples.length} data-series={series.map((s) => s.key).join(',')}>
      <ResponsiveContainer width="100%" height="100%">
        <AreaChart data={data} margin={{ top: 5, right: 5, left: -20, bottom: 0 }}>
          <defs>
            {series.map(({ key }) => (
              <linearGradient key={key} id={`dashboard-fill-${key}`} x1="0" y1="0" x2="0" y2="1">
                {gradientStops(seriesColor[key], 0.3).map((s) => (
                  <stop key={s.offset} offset={s.offset} stopColor={s.color} stopOpacity={s.opacity} />
                ))}
              </linearGradient>
            ))}
          </defs>
          <CartesianGrid {...chartGrid} />
          <XAxis dataKey="time" {...chartAxis} />
          <YAxis domain={[0, 100]} {...chartAxis} />
          <ChartTooltip {...chartTooltip} isAnimationActive={false} />
          {series.map(({ key }) => (
            <Area
              key={key}
              type="monotone"
              dataKey={key}
              name={key.toUpperCase()}
              stroke={seriesColor[key]}
              strokeWidth={2}
              fill={`url(#dashboard-fill-${key})`}
              isAnimationActive={false}
            />
          ))}
        </AreaChart>
      </ResponsiveContainer>
    </div>
  );
}

export default memo(DashboardChart);
