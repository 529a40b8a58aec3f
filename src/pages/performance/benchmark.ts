export interface BenchmarkResult {
  score: number;
  cpuScore: number;
  memoryScore: number;
  diskScore: number;
  latencyScore: number;
  timestamp: number;
}

// The simulated benchmark's scores: uniform whole numbers, drawn
// independently (overall 8000..9999, each part 2000..2499).
export function drawBenchmark(random: () => number = Math.random, now: number = Date.now()): BenchmarkResult {
  const below = (n: number) => Math.min(n - 1, Math.floor(random() * n));
  return {
    score: 8000 + below(2000),
    cpuScore: 2000 + below(500),
    memoryScore: 2000 + below(500),
    diskScore: 2000 + below(500),
    latencyScore: 2000 + below(500),
    timestamp: now,
  };
}

// "+924" for a rise, "-233" or "0" otherwise; the last row is the baseline.
export function historyChange(score: number, older: number | undefined): { text: string; rise: boolean } | null {
  if (older === undefined) return null;
  const change = score - older;
  return change > 0 ? { text: `+${change}`, rise: true } : { text: String(change), rise: false };
}
