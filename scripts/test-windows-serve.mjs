// The loopback mode under Wine (quillbright.exe --serve) with its console
// closed, as Windows closes it (qb-close-console), while a page's change is
// held between its registry write and its row: the program finishes that
// change, answers the page, and ends by itself before Windows would have
// ended it, with nothing left pending. Called by scripts/test-windows with
// the Wine loader, the program, the tool and the console closer;
// WINEPREFIX and the rest come from the environment.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { postInvoke } from '../tests/e2e/harness.mjs';
import { checkTally } from './script-checks.mjs';

const [wine, program, invoke, closeConsole] = process.argv.slice(2);
const SERIALIZE = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize';
const VALUE = 'StartupDelayInMSec';
const { check, finish } = checkTally('test-windows');

function run(args) {
  return execFileSync(wine, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
}

// One command as the page sends it, with the run's token, to the address
// the program printed; a failed connection answers its error.
function invokeOver(url, cmd, args) {
  const { port, origin, searchParams } = new URL(url);
  return postInvoke({ port: Number(port), origin, token: searchParams.get('token') }, JSON.stringify({ cmd, args })).catch(
    (err) => ({ error: err.message }),
  );
}

try {
  run(['reg', 'delete', SERIALIZE, '/v', VALUE, '/f']);
} catch {
  // Not there: nothing to remove.
}
const rowsBefore = JSON.parse(run([invoke, 'get_optimisation_history']).trim()).length;
const work = mkdtempSync(join(tmpdir(), 'qb-serve-close-'));
const reportPath = join(work, 'report.json');
// The close comes once the change has written its value; the change is
// held 1.5 s there, before its row.
const serving = spawn(wine, [closeConsole, `Z:${reportPath.replaceAll('/', '\\')}`, SERIALIZE, VALUE, program, '--serve', '--port', '0'], {
  env: { ...process.env, QB_PAUSE_AFTER: 'written:1500' },
  stdio: ['ignore', 'pipe', 'pipe'],
});
let stderr = '';
serving.stderr.on('data', (c) => (stderr += c));
const ended = new Promise((resolve) => serving.on('close', (status) => resolve(status)));
const url = await new Promise((resolve) => {
  let out = '';
  serving.stdout.on('data', (c) => {
    out += c;
    const m = /serving at (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64})/.exec(out);
    if (m) resolve(m[1]);
  });
  ended.then(() => resolve(null));
});
check(url !== null, `quillbright.exe --serve printed its address (${stderr.trim()})`);
const answer = url ? await invokeOver(url, 'apply_tweak', { tweakId: 'startup-delay' }) : {};
const status = await ended;
let report = {};
try {
  report = JSON.parse(readFileSync(reportPath, 'utf8'));
} catch {
  // Checked below.
}
rmSync(work, { recursive: true, force: true });
check(report.value_written && report.delivered, `the console was closed while the change was held (${JSON.stringify(report)})`);
check(!report.ended_by_system && report.exit_code === 0 && status === 0,
  `the program ended by itself before Windows would have ended it (${JSON.stringify(report)}; ${stderr.trim()})`);
let reply = {};
try {
  reply = JSON.parse(answer.text);
} catch {
  // Checked below.
}
check(answer.outcome === 'ok' && reply.success === true && reply.newValue === '0',
  `the page got the change's answer (${JSON.stringify(answer)})`);
// Read before any other start, which would settle it.
const appData = run(['cmd', '/c', 'echo %APPDATA%']).trim().replace(/^[A-Za-z]:\\/, '').replaceAll('\\', '/');
const database = join(process.env.WINEPREFIX, 'drive_c', appData, 'com.quillbright.desktop', 'quillbright.db');
const pending = spawnSync('sqlite3', [database, 'SELECT count(*) FROM optimisation_history_pending'], { encoding: 'utf8' });
check(pending.status === 0 && pending.stdout.trim() === '0', `no change is left pending (${pending.stdout.trim()}${pending.stderr.trim()})`);
const after = JSON.parse(run([invoke, 'get_optimisation_history']).trim());
const made = after.slice(0, after.length - rowsBefore);
check(made.length === 1 && made[0].tweak_id === 'startup-delay' && made[0].success === 1 && made[0].new_value === '0',
  `the history holds the finished change (${JSON.stringify(made)})`);

finish();
