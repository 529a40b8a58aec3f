#!/usr/bin/env node
// The loopback mode under a thousand hostile local connections of each kind
// (none with the token), through the real program on a fresh data folder:
// the page's kept-alive client's calls and the server's memory, printed
// next to their goals. Figures only, no pass or fail.
// Usage: scripts/bench-loopback-pressure.mjs [BINARY] (default build/release/quillbright).
import { loadavg } from 'node:os';
import { resolve } from 'node:path';

process.env.QB_BINARY = resolve(process.argv[2] ?? 'build/release/quillbright');
const { root, startApp } = await import('../tests/e2e/harness.mjs');
const { largestAsset, runPressure } = await import('../tests/e2e/loopback-pressure.mjs');

const app = await startApp();
let figures;
try {
  // Three fetches of the largest file each: about two of the answers fit
  // in the system's buffers, the third has to stay with the server.
  figures = await runPressure(app, { count: 1000, asset: largestAsset(root).path, fetches: 3 });
} finally {
  await app.stop();
}

const mb = (n) => `${(n / (1 << 20)).toFixed(1)} MB`;
const pad = (text, width) => String(text).padStart(width);
console.log(`loopback mode under hostile connections (${process.env.QB_BINARY}):`);
console.log(`${'1,000 connections of each kind, no token'.padEnd(44)}${pad('answered', 10)}${pad('p50', 10)}${pad('p99', 10)}${pad('hostile answered', 18)}`);
for (const w of figures.waves) {
  const hostile = w.kind === 'silent' || w.kind === 'notReading' ? '-' : `${w.answered}/${w.sent}`;
  console.log(
    `${`  ${w.kind}: page calls`.padEnd(44)}${pad(`${((100 * w.callsAnswered) / w.calls).toFixed(2)}%`, 10)}` +
      `${pad(`${w.p50.toFixed(1)}ms`, 10)}${pad(`${w.p99.toFixed(1)}ms`, 10)}${pad(hostile, 18)}`,
  );
}
console.log(`${'  goal'.padEnd(44)}${pad('>= 99%', 10)}${pad('', 10)}${pad('< 100ms', 10)}${pad('all', 18)}`);
const { start, most, end } = figures.memory;
const MB = 1 << 20;
const worst = Math.max(...figures.waves.map((w) => w.p99));
const met = (ok) => (ok ? 'met' : 'not met');
console.log(`${'server memory: at start, at most, after'.padEnd(44)}${pad(mb(start), 12)}${pad(mb(most), 12)}${pad(mb(end), 12)}`);
console.log(`${'  goal'.padEnd(44)}${pad('', 12)}${pad('< 120 MB', 12)}${pad('<= start+10', 12)}`);
console.log(
  `${'  verdict'.padEnd(44)}${pad('', 12)}${pad(met(most < 120 * MB), 12)}${pad(met(end <= start + 10 * MB), 12)}`,
);
console.log(`${"page calls' p99, worst wave".padEnd(44)}${pad(`${worst.toFixed(1)}ms`, 12)}${pad('< 100ms', 12)}${pad(met(worst < 100), 12)}`);
console.log(`  (machine load at the end: ${loadavg().map((l) => l.toFixed(1)).join(' ')} over 1, 5, 15 min)`);
