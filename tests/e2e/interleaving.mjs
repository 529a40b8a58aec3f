// What the tests of two processes on one data folder share: the command-line
// tool run in the background, a wait for a change to be under way (its
// pending entry in the database), and the runs that change many values
// (a profile of every tweak, a restore point over every tweak). Each round
// ends with the check of crash-journal.mjs: every value's newest history
// row is what the registry holds.
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';

export const DATA_FOLDER = 'com.quillbright.desktop';

export function databaseOf(dataHome) {
  return join(dataHome, DATA_FOLDER, 'quillbright.db');
}

// Runs the calls in one process of the tool in the background; resolves
// with its status, its replies and what it printed on standard error.
export function runTool(invokeTool, dataHome, calls, extraEnv = {}) {
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0', ...extraEnv, XDG_DATA_HOME: dataHome };
  const args = calls.flatMap(([cmd, payload]) => (payload ? [cmd, JSON.stringify(payload)] : [cmd]));
  return new Promise((resolveRun) => {
    const child = spawn(invokeTool, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (c) => (stdout += c));
    child.stderr.on('data', (c) => (stderr += c));
    child.on('close', (status, signal) => {
      const lines = stdout.trim() === '' ? [] : stdout.trim().split('\n');
      resolveRun({ status, signal, replies: lines.map((line) => JSON.parse(line)), stderr });
    });
  });
}

// Reads the database as another program would, without starting ours (a
// start would settle what it finds).
export function sql(dataHome, statement) {
  return execFileSync('sqlite3', [databaseOf(dataHome), statement], { encoding: 'utf8' }).trim();
}

// Folds the write-ahead log into the database file, so that a test that
// reads or damages the file's pages finds them there: a process that ended
// may have left its latest pages in the log, and how many depends on how
// soon it let go of the database.
export function checkpointed(dataHome) {
  sql(dataHome, 'PRAGMA wal_checkpoint(TRUNCATE);');
  return databaseOf(dataHome);
}

export function pendingEntries(dataHome) {
  return Number(sql(dataHome, 'SELECT COUNT(*) FROM optimisation_history_pending'));
}

// Waits until a change is between its pending entry and its row.
export async function changeUnderWay(dataHome, patienceMs = 30000) {
  const until = Date.now() + patienceMs;
  for (;;) {
    try {
      if (pendingEntries(dataHome) > 0) return;
    } catch {
      // The database may not be made yet.
    }
    if (Date.now() > until) throw new Error('no change came under way');
    await new Promise((r) => setTimeout(r, 20));
  }
}

// A profile of every catalogue tweak, as the page applies it, and a restore
// point taken before; answers their ids.
export function wholeProfileAndPoint(tool) {
  const [tweaks] = tool.ok([['get_available_tweaks']]);
  const ids = tweaks.map((t) => t.id);
  const [point] = tool.ok([
    ['create_optimisation_profile', { name: 'Every tweak', description: '', tweakIds: ids }],
    ['create_restore_point', { name: 'Before every tweak' }],
  ]).slice(1);
  const [profiles] = tool.ok([['get_optimisation_profiles']]);
  return { profileId: profiles.find((p) => p.name === 'Every tweak').id, pointId: point.id };
}
