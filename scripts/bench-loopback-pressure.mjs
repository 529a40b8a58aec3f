#!/usr/bin/env node
// The loopback mode under a thousand hostile local connections of each kind
// (none with the token), through the real program on a fresh data folder:
// the page's calls on its kept-alive connection (calling without pause, and
// pausing longer than any grace between calls), a fresh connection's first
// answer (a reload, a second tab) and the server's memory, printed next to
// their goals; then the same floods with the program held to 64
// descriptors. Figures only, no pass or fail.
// Usage: scripts/bench-loopback-pressure.mjs [BINARY] (default build/release/quillbright).
import { loadavg } from 'node:os';
import { resolve } from 'node:path';

process.env.QB_BINARY = resolve(process.argv[2] ?? 'build/release/quillbright');
const { root, startApp } = await import('../tests/e2e/harness.mjs');
const { largestAsset, runPressure } = await import('../tests/e2e/loopback-pressure.mjs');

const clients = ['page', 'paused', 'fresh'];
const clientNames = {
  page: 'page calls',
  paused: 'page calls after 1.5 s pauses',
  fresh: "fresh connection's first answer",
};
// The goal of each client's p99, in ms.
const goals = { page: 100, paused: 100, fresh: 500 };

async function measure(startOptions) {
  const app = await startApp(startOptions);
  try {
    // Three fetches of the largest file each: about two of the answers fit
    // in the system's buffers, the third has to stay with the server.
    return await runPressure(app, { count: 1000, asset: largestAsset(root).path, fetches: 3, clients });
  } finally {
    await app.stop();
  }
}

const pad = (text, width) => String(text).padStart(width);
const ms = (n) => (Number.isNaN(n) ? '-' : `${n.toFixed(1)}ms`);
const met = (ok) => (ok ? 'met' : 'not met');

// One table of figures, and the worst p99 of each client against its goal.
function printWaves(title, waves) {
  console.log(
    `${title.padEnd(52)}${pad('answered', 10)}${pad('p50', 10)}${pad('p99', 10)}${pad('hostile answered', 18)}`,
  );
  for (const w of waves) {
    const hostile = w.kind === 'silent' || w.kind === 'notReading' ? '-' : `${w.answered}/${w.sent}`;
    for (const client of clients) {
      const f = w.clients[client];
      const share = f.calls ? `${((100 * f.callsAnswered) / f.calls).toFixed(2)}%` : '-';
      console.log(
        `${`  ${w.kind}: ${clientNames[client]}`.padEnd(52)}${pad(share, 10)}${pad(ms(f.p50), 10)}` +
          `${pad(ms(f.p99), 10)}${pad(client === 'page' ? hostile : '', 18)}`,
      );
    }
  }
  for (const client of clients) {
    const p99s = waves.map((w) => w.clients[client].p99).filter((n) => !Number.isNaN(n));
    const worst = p99s.length ? Math.max(...p99s) : NaN;
    const answered = waves.every((w) => w.clients[client].callsAnswered === w.clients[client].calls);
    console.log(
      `${`  ${clientNames[client]}: worst p99, goal`.padEnd(52)}${pad(answered ? 'all' : 'not all', 10)}` +
        `${pad(ms(worst), 10)}${pad(`< ${goals[client]}ms`, 10)}${pad(met(answered && worst < goals[client]), 18)}`,
    );
  }
}

const figures = await measure({});
console.log(`loopback mode under hostile connections (${process.env.QB_BINARY}):`);
printWaves('1,000 connections of each kind, no token', figures.waves);
const { start, most, end } = figures.memory;
const MB = 1 << 20;
const mb = (n) => `${(n / MB).toFixed(1)} MB`;
console.log(`${'server memory: at start, at most, after'.padEnd(52)}${pad(mb(start), 12)}${pad(mb(most), 12)}${pad(mb(end), 12)}`);
console.log(`${'  goal'.padEnd(52)}${pad('', 12)}${pad('< 120 MB', 12)}${pad('<= start+10', 12)}`);
console.log(
  `${'  verdict'.padEnd(52)}${pad('', 12)}${pad(met(most < 120 * MB), 12)}${pad(met(end <= start + 10 * MB), 12)}`,
);

const few = await measure({ nofile: 64 });
printWaves('the same, the program held to 64 descriptors', few.waves);
console.log(`  (machine load at the end: ${loadavg().map((l) => l.toFixed(1)).join(' ')} over 1, 5, 15 min)`);
