// What the kill tests share: the command-line tool on a data folder of its
// own, a few runs that change tweak values (one apply, a profile, a restore
// point), and the check that after a process ended anywhere in such a run,
// the next start leaves every tweak's value as its history says.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { spawnSync, spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The status of a process the change fault hook ended.
export const ENDED_BY_HOOK = 75;

// Tweaks under the current user, each changed from the Windows default by
// an apply, none sharing a value with another.
export const PROFILE_TWEAKS = ['game-dvr', 'menu-show-delay', 'startup-delay', 'mouse-hover-time', 'gamebar-tips', 'advertising-id'];

export function toolOn(invokeTool, dataHome, extraEnv = {}) {
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0', ...extraEnv, XDG_DATA_HOME: dataHome };
  const args = (calls) => calls.flatMap(([cmd, payload]) => (payload ? [cmd, JSON.stringify(payload)] : [cmd]));
  return {
    dataHome,
    // Runs the calls in one process; answers its status and replies.
    run(calls, moreEnv = {}) {
      const done = spawnSync(invokeTool, args(calls), { env: { ...env, ...moreEnv }, encoding: 'utf8', timeout: 120000 });
      const replies = done.stdout.trim() === '' ? [] : done.stdout.trim().split('\n').map((line) => JSON.parse(line));
      return { status: done.status, signal: done.signal, replies, stderr: `${done.stderr}${done.error ? ` (${done.error.message})` : ''}` };
    },
    // Starts the calls and answers the child, for a kill from outside.
    start(calls) {
      return spawn(invokeTool, args(calls), { env, stdio: 'ignore' });
    },
    ok(calls) {
      const done = this.run(calls);
      assert.equal(done.status, 0, done.stderr);
      return done.replies;
    },
  };
}

// The history is read a page at a time; a value a run finds in place gets no
// new row, so its newest row may lie beyond the first page.
const HISTORY_PAGE = 200;

// Every tweak's value and the whole history, as a new start sees them (the
// start settles whatever was left pending).
export function machineState(tool) {
  const [tweaks, rows] = tool.ok([['get_available_tweaks'], ['get_optimisation_history']]);
  for (let page = rows; page.length === HISTORY_PAGE; ) {
    [page] = tool.ok([['get_optimisation_history', { offset: rows.length }]]);
    rows.push(...page);
  }
  const place = (t) => `${t.registry_path}\\${t.registry_value_name}`.toLowerCase();
  // Tweaks that write one registry value (a setting and its reset) share
  // their rows: the value holds what the newest of them found.
  const sharing = new Map(tweaks.map((t) => [t.id, tweaks.filter((o) => place(o) === place(t)).map((o) => o.id)]));
  return { values: new Map(tweaks.map((t) => [t.id, t.current_value])), rows, sharing };
}

// Where the registry and the history disagree: a tweak with rows (its own
// or those of a tweak writing the same value) must hold the value the
// newest row found; one without must hold what it held before the run.
// Rows come newest first.
export function disagreements(before, after) {
  const found = [];
  for (const [id, value] of after.values) {
    const ids = after.sharing.get(id) ?? [id];
    const newest = after.rows.find((row) => ids.includes(row.tweak_id));
    const expected = newest ? newest.new_value : before.values.get(id);
    if (value !== expected) found.push(`${id}: registry ${value}, history ${expected}${newest ? '' : ' (no row)'}`);
  }
  return found;
}

// A data folder in the state just before the run that is to be ended, and
// the calls of that run. Copies of the folder serve each ending.
export function prepareScenario(invokeTool, name) {
  const tool = toolOn(invokeTool, mkdtempSync(join(tmpdir(), `qb-kill-${name}-`)));
  switch (name) {
    case 'single':
      tool.ok([['check_admin']]);
      return { tool, calls: [['apply_tweak', { tweakId: PROFILE_TWEAKS[0] }]], writes: 1 };
    case 'profile': {
      tool.ok([['create_optimisation_profile', { name: 'Kill test', description: '', tweakIds: PROFILE_TWEAKS }]]);
      const [profiles] = tool.ok([['get_optimisation_profiles']]);
      const { id } = profiles.find((p) => p.name === 'Kill test');
      return { tool, calls: [['apply_optimisation_profile', { profileId: id }]], writes: PROFILE_TWEAKS.length };
    }
    case 'restore': {
      const [point] = tool.ok([['create_restore_point', { name: 'Before the kill test' }]]);
      tool.ok(PROFILE_TWEAKS.map((id) => ['apply_tweak', { tweakId: id }]));
      const scenario = { tool, calls: [['restore_from_point', { pointId: point.id }]], writes: 0 };
      // The restore writes only the values that differ from the point (a
      // value already as recorded is not written): a run to its end on a
      // copy counts them, one row each.
      const probe = copyOf(invokeTool, scenario);
      const rowsBefore = machineState(probe).rows.length;
      probe.ok(scenario.calls);
      scenario.writes = machineState(probe).rows.length - rowsBefore;
      rmSync(probe.dataHome, { recursive: true, force: true });
      assert.ok(scenario.writes >= PROFILE_TWEAKS.length, `the restore writes ${scenario.writes} values`);
      return scenario;
    }
    default:
      throw new Error(`no scenario ${name}`);
  }
}

export function copyOf(invokeTool, scenario) {
  const dataHome = mkdtempSync(join(tmpdir(), 'qb-kill-copy-'));
  cpSync(scenario.tool.dataHome, dataHome, { recursive: true });
  return toolOn(invokeTool, dataHome);
}
