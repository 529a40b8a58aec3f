// The running program and the command-line tool on one data folder share
// one simulated machine, as both would share one registry on Windows: what
// one changes the other sees, and neither writes over the other's change.
// The state files are read as plain files only: anything else put in their
// place is refused at start-up with a report naming the file, at once.
import assert from 'node:assert/strict';
import { execFile, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync, symlinkSync, lstatSync, readlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { root, startApp } from './harness.mjs';

const binary = resolve(root, process.env.QB_BINARY ?? 'build/asan/quillbright');
const invokeTool = resolve(dirname(binary), 'quillbright-invoke');
const childEnv = { ASAN_OPTIONS: 'detect_leaks=0' };
const run = promisify(execFile);

// Runs the command-line tool on the app's data folder; answers the reply of
// each command.
async function cli(dataHome, ...calls) {
  const args = calls.flatMap(([cmd, payload]) => (payload ? [cmd, JSON.stringify(payload)] : [cmd]));
  const { stdout } = await run(invokeTool, args, { env: { ...process.env, ...childEnv, XDG_DATA_HOME: dataHome } });
  return stdout.trim().split('\n').map((line) => JSON.parse(line));
}

const tweaks = ['menu-show-delay', 'game-dvr', 'mouse-hover-time', 'gamebar-tips', 'advertising-id', 'startup-delay'];

describe('one simulated machine for every process', () => {
  it('the app and the command-line tool take turns and lose nothing', async () => {
    const app = await startApp();
    try {
      // Turns: the app, the tool, the app, ... each applying its own tweak.
      // The app must read the tool's change before it writes its own.
      for (const [turn, id] of tweaks.entries()) {
        if (turn % 2 === 0) {
          assert.equal((await app.invoke('apply_tweak', { tweakId: id })).success, true, id);
        } else {
          const [reply] = await cli(app.dataHome, ['apply_tweak', { tweakId: id }]);
          assert.equal(reply.success, true, id);
        }
        for (const done of tweaks.slice(0, turn + 1)) {
          const status = await app.invoke('get_tweak_status', { tweakId: done });
          assert.equal(status.isApplied, true, `${done} after turn ${turn} (${id}), as the app sees it`);
        }
      }
      const statuses = await cli(app.dataHome, ...tweaks.map((id) => ['get_tweak_status', { tweakId: id }]));
      assert.deepEqual(
        statuses.map((s) => s.isApplied),
        tweaks.map(() => true),
        'as the tool sees it',
      );

      // A startup entry switched off by the tool is off for the app, and
      // the app's later tweak change keeps it so.
      const entries = await app.invoke('get_startup_apps');
      assert.ok(entries.length > 0);
      await cli(app.dataHome, ['manage_startup_app', { name: entries[0].name, enable: false }]);
      assert.equal((await app.invoke('restore_tweak', { tweakId: tweaks[0] })).success, true);
      const seen = await app.invoke('get_startup_apps');
      assert.equal(seen.find((e) => e.name === entries[0].name).enabled, false);
      const [fromTool] = await cli(app.dataHome, ['get_tweak_status', { tweakId: tweaks[0] }]);
      assert.equal(fromTool.isApplied, false);
    } finally {
      await app.stop();
    }
  });

  it('a startup entry name longer than Windows takes is refused and stored nowhere', async () => {
    const app = await startApp();
    try {
      const registrySize = () => statSync(join(app.simFolder, 'registry.json')).size;
      const before = registrySize();
      await assert.rejects(app.invoke('manage_startup_app', { name: 'n'.repeat(16384), enable: false }), {
        message: 'The parameter is incorrect. (os error 87)',
      });
      assert.equal(registrySize(), before);
      assert.equal(await app.invoke('manage_startup_app', { name: 'n'.repeat(16383), enable: false }), null);
      assert.ok(registrySize() > before);
    } finally {
      await app.stop();
    }
  });

  it('two tools changing different tweaks at the same moment both land', async () => {
    const app = await startApp();
    try {
      const halves = [tweaks.slice(0, 3), tweaks.slice(3)];
      // Each tool applies its three tweaks in one run, both runs at once.
      await Promise.all(halves.map((ids) => cli(app.dataHome, ...ids.map((id) => ['apply_tweak', { tweakId: id }]))));
      for (const id of tweaks) {
        assert.equal((await app.invoke('get_tweak_status', { tweakId: id })).isApplied, true, id);
      }
      // And once more while the app changes tweaks of its own.
      await Promise.all([
        ...halves.map((ids) => cli(app.dataHome, ...ids.map((id) => ['restore_tweak', { tweakId: id }]))),
        app.invoke('apply_tweak', { tweakId: 'game-mode' }),
      ]);
      const statuses = await cli(app.dataHome, ...[...tweaks, 'game-mode'].map((id) => ['get_tweak_status', { tweakId: id }]));
      assert.deepEqual(
        statuses.map((s) => s.isApplied),
        [...tweaks.map(() => false), true],
      );
    } finally {
      await app.stop();
    }
  });
});

describe('state files that are not plain files', () => {
  const scratch = [];
  after(() => scratch.forEach((folder) => rmSync(folder, { recursive: true, force: true })));

  // A data folder whose registry state file is replaced by `make(path)`.
  function dataFolderWith(make) {
    const dataHome = mkdtempSync(join(tmpdir(), 'qb-special-'));
    scratch.push(dataHome);
    const simFolder = join(dataHome, 'com.quillbright.desktop', 'simulated-windows');
    mkdirSync(simFolder, { recursive: true });
    const file = join(simFolder, 'registry.json');
    make(file);
    return { dataHome, file };
  }

  const cases = [
    { what: 'a FIFO', make: (file) => spawnSync('mkfifo', [file]), refusal: 'is not a regular file', isKept: (f) => lstatSync(f).isFIFO() },
    {
      what: 'a link to /dev/zero',
      make: (file) => symlinkSync('/dev/zero', file),
      refusal: 'is not a regular file',
      isKept: (f) => readlinkSync(f) === '/dev/zero',
    },
    { what: 'a folder', make: (file) => mkdirSync(file), refusal: 'is not a regular file', isKept: (f) => statSync(f).isDirectory() },
  ];
  for (const { what, make, refusal, isKept } of cases) {
    for (const program of [
      { name: 'quillbright-invoke', path: invokeTool, args: ['check_admin'] },
      { name: 'quillbright --serve', path: binary, args: ['--serve', '--port', '0'] },
    ]) {
      it(`${program.name} refuses ${what} in place of a state file, names it and leaves it`, () => {
        const { dataHome, file } = dataFolderWith(make);
        const ran = spawnSync(program.path, program.args, {
          env: { ...process.env, ...childEnv, XDG_DATA_HOME: dataHome },
          encoding: 'utf8',
          // A start-up that waits for a writer would hang here until killed.
          timeout: 60_000,
        });
        assert.equal(ran.error, undefined, `${program.name} did not end by itself`);
        assert.equal(ran.status, 1, ran.stderr);
        assert.match(ran.stderr, /^Failed to setup app: /);
        assert.ok(ran.stderr.includes(`the simulated machine state file ${file}`), ran.stderr);
        assert.ok(ran.stderr.includes(refusal), ran.stderr);
        assert.ok(isKept(file), `${what} is still there`);
      });
    }
  }
});
