#!/usr/bin/env node
// Records real command replies for the front-end unit tests: runs
// quillbright-invoke once on a fresh data folder (a new simulated PC) with
// the commands below, one after another, and writes each reply keyed by the
// command (and its arguments where one command is recorded several ways)
// into tests/unit/support/replies.json. Run it again after a reply's shape
// changes:
//
//   node scripts/record-fixtures.mjs [path/to/quillbright-invoke]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..');
const candidates = [process.argv[2], 'build/release/quillbright-invoke', 'build/asan/quillbright-invoke'].filter(Boolean);
const tool = candidates.map((c) => resolve(root, c)).find((c) => existsSync(c));
if (!tool) {
  console.error('record-fixtures: build quillbright-invoke first (make build)');
  process.exit(1);
}

// [fixture key, command, arguments]
const calls = [
  ['check_admin', 'check_admin'],
  ['init_ai', 'init_ai'],
  ['get_system_info', 'get_system_info'],
  ['get_tweak_categories', 'get_tweak_categories'],
  ['get_available_tweaks', 'get_available_tweaks'],
  ['get_tweak_status:game-mode', 'get_tweak_status', { tweakId: 'game-mode' }],
  ['get_tweak_status:menu-show-delay', 'get_tweak_status', { tweakId: 'menu-show-delay' }],
  ['apply_tweak:menu-show-delay', 'apply_tweak', { tweakId: 'menu-show-delay' }],
  ['restore_tweak:menu-show-delay', 'restore_tweak', { tweakId: 'menu-show-delay' }],
  ['get_optimisation_history', 'get_optimisation_history'],
  ['get_optimisation_profiles', 'get_optimisation_profiles'],
  ['create_restore_point', 'create_restore_point', { name: 'Fixture point' }],
  ['scan_system', 'scan_system'],
  ['get_power_plans', 'get_power_plans'],
  ['get_services', 'get_services'],
  ['get_scheduled_tasks', 'get_scheduled_tasks'],
  ['get_startup_apps', 'get_startup_apps'],
  ['get_cleanup_estimates', 'get_cleanup_estimates'],
  ['run_cleanup', 'run_cleanup', { categories: ['temp_files'] }],
  ['run_network_diagnostics', 'run_network_diagnostics'],
  ['analyze_ai_intent:cleanup', 'analyze_ai_intent', { question: 'Clean up disk space' }],
  ['analyze_ai_intent:hello', 'analyze_ai_intent', { question: 'hello' }],
  ['get_ai_recommendations', 'get_ai_recommendations'],
  ['ask_ai', 'ask_ai', { question: 'Why is my PC slow?' }],
  ['export_database', 'export_database'],
];

const dataHome = mkdtempSync(join(tmpdir(), 'qb-fixtures-'));
try {
  const args = calls.flatMap(([, cmd, a]) => (a === undefined ? [cmd] : [cmd, JSON.stringify(a)]));
  const out = execFileSync(tool, args, {
    env: { ...process.env, XDG_DATA_HOME: dataHome, ASAN_OPTIONS: 'detect_leaks=0' },
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  const lines = out.split('\n').filter((l) => l !== '');
  if (lines.length !== calls.length) {
    throw new Error(`expected ${calls.length} replies, got ${lines.length}: a command failed`);
  }
  const replies = {};
  calls.forEach(([key], i) => {
    replies[key] = JSON.parse(lines[i]);
  });
  const target = join(root, 'tests/unit/support/replies.json');
  writeFileSync(target, `${JSON.stringify(replies, null, 2)}\n`);
  console.log(`record-fixtures: ${calls.length} replies written to ${target}`);
} finally {
  rmSync(dataHome, { recursive: true, force: true });
}
