#!/usr/bin/env node
// Records real command replies for the front-end unit tests: runs the calls
// of tests/unit/support/reply-calls.mjs through quillbright-invoke on a fresh
// data folder (a new simulated PC), one after another, and writes each reply
// keyed as listed there into tests/unit/support/replies.json. The browser
// test reply-shapes.test.mjs holds the file against the running program, so
// it fails until this is run again after a reply's shape changes:
//
//   node scripts/record-fixtures.mjs [--only=NAME,...] [path/to/quillbright-invoke]
//
// With --only, every call is still made (later ones depend on earlier
// ones), but only the replies of the named commands or fixture keys are
// written; the others keep what the file holds, so that the unit tests
// that read a reading of the recording machine (memory in use, say) keep
// their figures.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { callArgs, replyCalls } from '../tests/unit/support/reply-calls.mjs';

const root = resolve(import.meta.dirname, '..');
const options = process.argv.slice(2);
const only = options.find((o) => o.startsWith('--only='))?.slice('--only='.length).split(',');
const candidates = [options.find((o) => !o.startsWith('--')), 'build/release/quillbright-invoke', 'build/asan/quillbright-invoke'].filter(Boolean);
const tool = candidates.map((c) => resolve(root, c)).find((c) => existsSync(c));
if (!tool) {
  console.error('record-fixtures: build quillbright-invoke first (make build)');
  process.exit(1);
}

const dataHome = mkdtempSync(join(tmpdir(), 'qb-fixtures-'));
const env = { ...process.env, XDG_DATA_HOME: dataHome, ASAN_OPTIONS: 'detect_leaks=0' };
// Calls go to the tool in runs, each run ending before a call whose
// arguments come from a reply not yet read.
function run(batch, replies) {
  if (batch.length === 0) return;
  const args = batch.flatMap(({ cmd, args: a }) => (a === undefined ? [cmd] : [cmd, JSON.stringify(a)]));
  let out;
  try {
    out = execFileSync(tool, args, { env, encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  } catch (err) {
    throw new Error(`a command of ${batch.map((b) => b.key).join(', ')} failed: ${err.stderr}`);
  }
  const lines = out.split('\n').filter((l) => l !== '');
  if (lines.length !== batch.length) throw new Error(`expected ${batch.length} replies, got ${lines.length}`);
  batch.forEach(({ key }, i) => {
    replies[key] = JSON.parse(lines[i]);
  });
  batch.length = 0;
}

try {
  const replies = {};
  const batch = [];
  for (const [key, cmd, args] of replyCalls) {
    if (typeof args === 'function') run(batch, replies);
    batch.push({ key, cmd, args: callArgs(args, replies) });
  }
  run(batch, replies);
  const target = join(root, 'tests/unit/support/replies.json');
  const kept = only && existsSync(target) ? JSON.parse(readFileSync(target, 'utf8')) : {};
  const chosen = replyCalls.filter(([key, cmd]) => !only || only.includes(cmd) || only.includes(key) || !(key in kept));
  const written = Object.fromEntries(
    replyCalls.map(([key]) => [key, chosen.some(([k]) => k === key) ? replies[key] : kept[key]]),
  );
  writeFileSync(target, `${JSON.stringify(written, null, 2)}\n`);
  console.log(`record-fixtures: ${chosen.length} of ${replyCalls.length} replies written to ${target}`);
} finally {
  rmSync(dataHome, { recursive: true, force: true });
}
