// Applies and restores one tweak through quillbright-invoke.exe under Wine
// and checks that Wine's registry changed each time and that the database
// holds the history rows; then ends the tool right after a registry write,
// before its row (the change fault hook), and checks that the next start
// writes the row from Wine's registry; then runs two tools at once on the
// same value, one held between its write and its row, and checks that the
// other waited for it (the lock both take, LockFileEx on a file in the data
// folder) and that the newest row is what Wine's registry holds; then
// closes the tool's console while it applies a profile, as Windows closes
// it (qb-close-console), and signs the user out meanwhile (qb-log-off), and
// checks that it finished the change under way, started no other and said
// so before Windows would have ended it; and that a sign-out another
// program cancels holds nothing back. Called by scripts/test-windows with
// the Wine loader, the tool, the console closer and the log-off player;
// WINEPREFIX and the rest come from the environment.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { checkTally } from './script-checks.mjs';

const [wine, invoke, closeConsole, logOff] = process.argv.slice(2);
const KEY = 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl';
const VALUE = 'Win32PrioritySeparation';
const TWEAK = 'win32-priority-separation';
const { check, finish } = checkTally('test-windows');

// A virtual display of its own: its name (":N") and a way to stop it.
async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((done, failed) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    xvfb.on('exit', () => failed(new Error('Xvfb did not start')));
  });
  return { name: `:${number}`, stop: () => xvfb.kill() };
}

// The Wine server, and the desktop it starts, take the display they meet
// first: they are ended, and the next Wine program starts them under `env`.
function restartWine(env) {
  Object.assign(process.env, env);
  spawnSync(join(dirname(wine), 'wineserver'), ['-k']);
  spawnSync(join(dirname(wine), 'wineserver'), ['-w']);
}

function run(args) {
  return execFileSync(wine, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
}

function invokeJson(command, payload) {
  const args = [invoke, command];
  if (payload) args.push(JSON.stringify(payload));
  return JSON.parse(run(args).trim());
}

// The value as Windows' own reg.exe reads it: "0x26", or null when absent.
function registryDword() {
  try {
    const out = run(['reg', 'query', KEY, '/v', VALUE]);
    const match = out.match(/REG_DWORD\s+(0x[0-9a-f]+)/i);
    return match ? Number.parseInt(match[1], 16) : null;
  } catch {
    return null;
  }
}

const before = registryDword();
const applied = invokeJson('apply_tweak', { tweakId: TWEAK });
check(applied.success === true && applied.newValue === '38', `apply_tweak answers success with 38 (${JSON.stringify(applied)})`);
check(applied.previousValue === (before === null ? 'NotSet' : String(before)), 'apply_tweak read the value Wine had before');
check(registryDword() === 38, "Wine's registry holds 38 after applying");

const restored = invokeJson('restore_tweak', { tweakId: TWEAK });
check(restored.success === true && restored.previousValue === '38' && restored.newValue === '2',
  `restore_tweak answers success from 38 to 2 (${JSON.stringify(restored)})`);
check(registryDword() === 2, "Wine's registry holds 2 after restoring");

const history = invokeJson('get_optimisation_history');
const rows = history.filter((row) => row.tweak_id === TWEAK);
check(rows.length === 2, `the database holds two history rows for the tweak (${rows.length})`);
const applyRow = rows.find((row) => row.new_value === '38' && !row.rolled_back);
const restoreRow = rows.find((row) => row.new_value === '2' && row.rolled_back);
check(Boolean(applyRow) && applyRow.success === 1 && applyRow.previous_value === applied.previousValue,
  'the apply row records the change it made');
check(Boolean(restoreRow) && restoreRow.success === 1 && restoreRow.previous_value === '38',
  'the restore row records the rollback from 38');

// Ended after the write of an apply, before its row: the value is in
// Wine's registry, and the next start completes the history from it.
const ended = spawnSync(wine, [invoke, 'apply_tweak', JSON.stringify({ tweakId: TWEAK })], {
  env: { ...process.env, QB_END_AFTER: 'written:1' },
  encoding: 'utf8',
  timeout: 120000,
});
check(ended.status === 75 && ended.stdout.trim() === '', `the tool ended after the write, answering nothing (${ended.status})`);
check(registryDword() === 38, "Wine's registry holds 38 after the ended apply");
const settled = invokeJson('get_optimisation_history').filter((row) => row.tweak_id === TWEAK);
check(settled.length === 3, `the next start wrote the ended apply's row (${settled.length} rows)`);
const newest = settled[0];
check(newest && newest.previous_value === '2' && newest.new_value === '38' && newest.success === 1 && newest.rolled_back === 0,
  `the completed row says the change from 2 to 38 (${JSON.stringify(newest)})`);

// Ended before the write: nothing changed, and no row appears.
const unwritten = spawnSync(wine, [invoke, 'restore_tweak', JSON.stringify({ tweakId: TWEAK })], {
  env: { ...process.env, QB_END_AFTER: 'pending:1' },
  encoding: 'utf8',
  timeout: 120000,
});
check(unwritten.status === 75, `the tool ended before the write (${unwritten.status})`);
check(registryDword() === 38, "Wine's registry still holds 38");
check(invokeJson('get_optimisation_history').filter((row) => row.tweak_id === TWEAK).length === 3,
  'the change that never happened got no row');

// Two tools on one value: the first restores and is held after its write,
// before its row; the second, started meanwhile, applies. It must wait for
// the restore's row (the lock both take) and only then change the value.
// Each tool's answer is timed as it arrives (the tool prints it once its
// row is written), with the event loop free for both: a tool's own end
// under Wine, after its answer, takes a while on a busy machine and tells
// nothing of the lock.
function answering(args, env) {
  return new Promise((done) => {
    const child = spawn(wine, [invoke, ...args], { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let answeredAt = 0;
    child.stdout.on('data', (chunk) => {
      answeredAt ||= Date.now();
      out += chunk;
    });
    child.on('close', (status) => done({ status, out, answeredAt }));
  });
}
const held = answering(['restore_tweak', JSON.stringify({ tweakId: TWEAK })], { QB_PAUSE_AFTER: 'written:8000' });
const until = Date.now() + 60000;
while (registryDword() !== 2 && Date.now() < until) await new Promise((r) => setTimeout(r, 200));
check(registryDword() === 2, "the held restore wrote Wine's registry");
const [heldDone, waitedDone] = await Promise.all([held, answering(['apply_tweak', JSON.stringify({ tweakId: TWEAK })], {})]);
check(heldDone.status === 0, `the held restore answered (${heldDone.status})`);
let waited = {};
try {
  waited = JSON.parse(waitedDone.out.trim());
} catch {
  // Checked below.
}
check(heldDone.answeredAt > 0 && waitedDone.answeredAt >= heldDone.answeredAt - 1500,
  `the apply started meanwhile answered only after the held restore had written its row (${waitedDone.answeredAt - heldDone.answeredAt} ms after)`);
check(waited.previousValue === '2' && waited.newValue === '38', `the apply read the restore's 2 (${JSON.stringify(waited)})`);
check(registryDword() === 38, "Wine's registry holds the apply's 38");
const both = invokeJson('get_optimisation_history').filter((row) => row.tweak_id === TWEAK);
check(both.length === 5 && both[0].new_value === '38' && both[0].previous_value === '2' && both[1].new_value === '2',
  `the newest row is the apply's, after the restore's (${JSON.stringify(both.slice(0, 2))})`);

// The end of the tool while a profile is applied, its first change held
// between its registry write and its row, played as Windows runs it: the
// console closed (qb-close-console), a log-off (qb-log-off: Windows tells a
// process that has loaded user32 of its session's end only through its
// top-level windows), and a log-off another program cancels. The tool
// finishes the change under way, starts none of the others while the end
// is asked, prints what was done and ends by itself within the 5 s Windows
// grants; after a cancel it goes on. `player` runs the tool with `args`.
const SERIALIZE = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize';
const PROFILE = ['startup-delay', 'menu-show-delay', 'mouse-hover-time', 'gamebar-tips', 'game-dvr', 'hung-app-timeout'];
const appData = run(['cmd', '/c', 'echo %APPDATA%']).trim().replace(/^[A-Za-z]:\\/, '').replaceAll('\\', '/');
const database = join(process.env.WINEPREFIX, 'drive_c', appData, 'com.quillbright.desktop', 'quillbright.db');
function profileEndedBy(player, playerArgs, what) {
  // One start of the tool: the profile's values back to Windows' defaults
  // (StartupDelayInMSec, which the player waits for, removed), then the
  // profile made and read, and the history before the run.
  const profileName = `${what} ${Date.now()}`;
  const lines = run([invoke, ...PROFILE.flatMap((tweakId) => ['restore_tweak', JSON.stringify({ tweakId })]),
    'create_optimisation_profile', JSON.stringify({ name: profileName, description: `Applied while ${what}`, tweakIds: PROFILE }),
    'get_optimisation_profiles', 'get_optimisation_history']).trim().split('\n');
  const profile = JSON.parse(lines.at(-2)).find((p) => p.name === profileName);
  const rowsBefore = JSON.parse(lines.at(-1)).length;
  const work = mkdtempSync(join(tmpdir(), 'qb-end-'));
  const reportPath = join(work, 'report.json');
  const ended = spawnSync(wine, [player, ...playerArgs, `Z:${reportPath.replaceAll('/', '\\')}`, SERIALIZE, 'StartupDelayInMSec',
    invoke, 'apply_optimisation_profile', JSON.stringify({ profileId: profile?.id ?? '' })], {
    env: { ...process.env, QB_PAUSE_AFTER: 'written:1500' },
    encoding: 'utf8',
    timeout: 120000,
  });
  let report = {};
  try {
    report = JSON.parse(readFileSync(reportPath, 'utf8'));
  } catch {
    // Checked by the caller.
  }
  rmSync(work, { recursive: true, force: true });
  let reply = {};
  try {
    reply = JSON.parse(ended.stdout.trim());
  } catch {
    // Checked by the caller.
  }
  // Read before any other start of the tool, which would settle it: no
  // change was left between its registry write and its row.
  const pending = spawnSync('sqlite3', [database, 'SELECT count(*) FROM optimisation_history_pending'], { encoding: 'utf8' });
  check(pending.status === 0 && pending.stdout.trim() === '0',
    `${what}: no change is left pending (${pending.stdout.trim()}${pending.stderr.trim()})`);
  const after = invokeJson('get_optimisation_history');
  const made = after.slice(0, after.length - rowsBefore).filter((row) => !row.rolled_back);
  return { report, reply, made, stdout: ended.stdout.trim(), stderr: ended.stderr.trim() };
}

// One change made, the rest not tried for `reason`, and the history holding
// that change alone, agreeing with the registry.
function checkCut({ reply, made, stdout }, what, reason) {
  check(reply.applied === 1 && reply.notTried === 5 && reply.success === false &&
    new RegExp(`not tried: .*${reason}`).test(reply.message ?? ''),
    `${what}: the tool printed what was done: one change made, the rest not started (${stdout})`);
  check(made.length === 1 && made[0].tweak_id === 'startup-delay' && made[0].success === 1 && made[0].new_value === '0',
    `${what}: the history holds the finished change and no other (${JSON.stringify(made)})`);
  const held = run(['reg', 'query', SERIALIZE, '/v', 'StartupDelayInMSec']).match(/REG_DWORD\s+(0x[0-9a-f]+)/i);
  check(held && Number.parseInt(held[1], 16) === 0, `${what}: the registry holds what the history says`);
}

const closed = profileEndedBy(closeConsole, [], 'the console closes');
check(closed.report.value_written && closed.report.delivered,
  `the console was closed while the first change was held (${JSON.stringify(closed.report)})`);
check(!closed.report.ended_by_system && closed.report.exit_code === 0,
  `the tool ended by itself before Windows would have ended it (${JSON.stringify(closed.report)}; ${closed.stderr})`);
checkCut(closed, 'the console closes', 'Quillbright is closing: no new change is started');

// Wine makes windows only with a display: the sign-outs get a virtual one
// of their own, and a Wine server started under it.
const display = await startDisplay();
restartWine({ DISPLAY: display.name });
const loggedOff = profileEndedBy(logOff, [], 'the user signs out');
check(loggedOff.report.value_written && loggedOff.report.windows >= 1,
  `the log-off found a window of the tool to tell, while the first change was held (${JSON.stringify(loggedOff.report)})`);
check(!loggedOff.report.ended_by_system && !loggedOff.report.held_up && loggedOff.report.exit_code === 0,
  `the tool ended by itself, within the time Windows grants (${JSON.stringify(loggedOff.report)}; ${loggedOff.stderr})`);
checkCut(loggedOff, 'the user signs out', 'Windows is ending the session: no new change is started');

// Cancelled at once, before the held change is done: nothing is held back
// any more, and the whole profile is applied.
const stayed = profileEndedBy(logOff, ['--cancelled'], 'a sign-out is cancelled');
check(stayed.report.windows >= 1 && !stayed.report.ended_by_system && stayed.report.exit_code === 0,
  `after a cancelled log-off the tool went on and ended by itself (${JSON.stringify(stayed.report)}; ${stayed.stderr})`);
check(stayed.reply.success === true && stayed.reply.applied === 6 && stayed.reply.notTried === 0,
  `after a cancelled log-off the whole profile was applied (${stayed.stdout})`);
check(stayed.made.length === 6, `after a cancelled log-off each change has its row (${stayed.made.length})`);
// The desktop tests that follow on this prefix apply the same profile:
// none of it may be in place already.
run([invoke, ...PROFILE.flatMap((tweakId) => ['restore_tweak', JSON.stringify({ tweakId })])]);
restartWine({ DISPLAY: '' });
display.stop();

finish();
