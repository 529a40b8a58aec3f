import clsx from 'clsx';
import { motion } from 'framer-motion';
import { Loader2, Zap } from 'lucide-react';
import { BENCHMARK_DURATION_TEXT, BENCHMARK_HISTORY, SAMPLE_NOTES } from '../Performance.data';
import { historyChange, type BenchmarkResult } from './benchmark';
import SampleNote from './SampleNote';

export default function BenchmarksTab({ running, results, onStart }: { running: boolean; results: BenchmarkResult | null; onStart: () => void }) {
  const tiles: [string, number, boolean][] = results
    ? [
        ['Overall Score', results.score, true],
        ['CPU', results.cpuScore, false],
        ['Memory', results.memoryScore, false],
        ['Storage', results.diskScore, false],
        ['Latency', results.latencyScore, false],
      ]
    : [];
  return (
    <div className="space-y-6">
      <div className="kesta-card space-y-4">
        <div>
          <h2 className="text-heading-md font-semibold">Performance Benchmark</h2>
          <p className="text-body-sm text-kesta-text-muted">Measure system performance before and after optimizations</p>
        </div>
        <SampleNote text={SAMPLE_NOTES.benchmark} />
        <button type="button" className="kesta-btn-primary w-full flex-col py-4" onClick={onStart} disabled={running}>
          {running ? (
            <span className="flex items-center gap-2 text-heading-sm">
              <Loader2 className="h-5 w-5 animate-spin" aria-hidden />
              Running Benchmark...
            </span>
          ) : (
            <>
              <span className="flex items-center gap-2 text-heading-sm">
                <Zap className="h-5 w-5" aria-hidden />
                Start Benchmark
              </span>
              <span className="text-body-xs opacity-80">{BENCHMARK_DURATION_TEXT}</span>
            </>
          )}
        </button>
        {results && (
          <div className="kesta-grid-5" data-testid="benchmark-results">
            {tiles.map(([label, value, overall], i) => (
              <motion.div
                key={label}
                className="rounded-xl border bg-kesta-bg/40 p-4 text-center"
                initial={{ opacity: 0, scale: 0.9 }}
                animate={{ opacity: 1, scale: 1 }}
                transition={{ delay: i * 0.1 }}
              >
                <p className={clsx('font-mono font-bold', overall ? 'text-display-sm text-kesta-accent' : 'text-heading-lg')} data-testid={`score-${label}`}>
                  {value}
                </p>
                <p className="text-body-sm text-kesta-text-muted">{label}</p>
              </motion.div>
            ))}
          </div>
        )}
      </div>

      <div className="kesta-card space-y-3">
        <h2 className="text-heading-md font-semibold">Benchmark History</h2>
        <SampleNote text={SAMPLE_NOTES.history} />
        <table className="kesta-table w-full">
          <thead>
            <tr>
              <th>Date</th>
              <th>Score</th>
              <th>Profile</th>
              <th>Change</th>
            </tr>
          </thead>
          <tbody>
            {BENCHMARK_HISTORY.map((row, i) => {
              const change = historyChange(row.score, BENCHMARK_HISTORY[i + 1]?.score);
              return (
                <tr key={row.date}>
                  <td>{row.date}</td>
                  <td className="font-mono">{row.score}</td>
                  <td>
                    <span className="kesta-badge-info">{row.profile}</span>
                  </td>
                  <td data-testid="history-change">
                    {change ? (
                      <span className={change.rise ? 'text-kesta-success' : 'text-kesta-error'}>{change.text}</span>
                    ) : (
                      <span className="text-kesta-text-dim">Baseline</span>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
