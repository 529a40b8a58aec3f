// What the program and the tool do before they work on a data folder: the
// program refuses a damaged database and leaves it as it is, saying how to
// go on; the tool's help touches no data folder at all.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, describe, it } from 'node:test';

import { toolOn } from './crash-journal.mjs';
import { root, startApp } from './harness.mjs';
import { DATA_FOLDER, checkpointed, databaseOf, sql } from './interleaving.mjs';

const binary = resolve(root, process.env.QB_BINARY ?? 'build/asan/quillbright');
const invokeTool = resolve(dirname(binary), 'quillbright-invoke');
const env = (dataHome) => ({ ...process.env, ASAN_OPTIONS: 'detect_leaks=0', XDG_DATA_HOME: dataHome });
const folders = [];
after(() => folders.forEach((f) => rmSync(f, { recursive: true, force: true })));

function scratch() {
  const dataHome = mkdtempSync(join(tmpdir(), 'qb-start-checks-'));
  folders.push(dataHome);
  return dataHome;
}

describe('before the work on a data folder', () => {
  it('the tool prints its help and the commands, and makes no data folder', () => {
    const dataHome = scratch();
    const shapes = JSON.parse(spawnSync(invokeTool, ['--reply-shapes'], { env: env(dataHome), encoding: 'utf8' }).stdout);
    for (const flag of ['--help', '-h']) {
      const help = spawnSync(invokeTool, [flag], { env: env(dataHome), encoding: 'utf8' });
      assert.equal(help.status, 0, help.stderr);
      assert.equal(help.stderr, '');
      assert.match(help.stdout, /^usage: quillbright-invoke COMMAND \[JSON-ARGS\]/);
      assert.ok(help.stdout.includes(`Data folder: ${join(dataHome, DATA_FOLDER)}\n`), help.stdout);
      const listed = help.stdout.split('Commands:\n')[1].trim().split('\n').map((line) => line.trim());
      assert.deepEqual(listed, Object.keys(shapes));
      assert.equal(listed.length, 42);
    }
    const unknown = spawnSync(invokeTool, ['check_admin', '--verbose'], { env: env(dataHome), encoding: 'utf8' });
    assert.equal(unknown.status, 2);
    assert.match(unknown.stderr, /^unknown option --verbose/);
    assert.equal(existsSync(join(dataHome, DATA_FOLDER)), false, 'no data folder was made');
  });

  it('the program refuses a damaged database, names it, leaves it as it is and starts once it is moved aside', async () => {
    const damages = {
      'a zeroed page': (file) => {
        const bytes = readFileSync(file);
        assert.ok(bytes.length >= 6 * 4096, `the database holds ${bytes.length} bytes, fewer than six pages`);
        bytes.fill(0, 5 * 4096, 6 * 4096);
        writeFileSync(file, bytes);
      },
      'an index missing a row': (file, dataHome) => {
        sql(
          dataHome,
          "DROP INDEX idx_history_tweak; CREATE INDEX idx_history_tweak ON optimisation_history(tweak_id) WHERE tweak_id <> 'game-dvr'; " +
            "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE INDEX idx_history_tweak ON optimisation_history(tweak_id)' " +
            "WHERE name = 'idx_history_tweak';",
        );
        assert.equal(file, databaseOf(dataHome));
      },
    };
    for (const [damage, make] of Object.entries(damages)) {
      const dataHome = scratch();
      toolOn(invokeTool, dataHome).ok([['apply_tweak', { tweakId: 'game-dvr' }], ['apply_tweak', { tweakId: 'game-mode' }]]);
      const file = checkpointed(dataHome);
      make(file, dataHome);
      const damaged = readFileSync(file);
      const started = spawnSync(binary, ['--serve', '--port', '0'], { env: env(dataHome), encoding: 'utf8', timeout: 60000 });
      assert.notEqual(started.status, 0, `${damage}: the program started`);
      assert.ok(started.stderr.includes(`the database ${file} is damaged (`), `${damage}: ${started.stderr}`);
      assert.ok(
        started.stderr.includes(
          'It was left as it is. Move it aside with the files beside it whose names begin with quillbright.db ' +
            `(rename them, or move them out of ${join(dataHome, DATA_FOLDER)}) and start Quillbright again`,
        ),
        started.stderr,
      );
      assert.ok(readFileSync(file).equals(damaged), `${damage}: the file was changed`);

      for (const suffix of ['', '-wal', '-shm']) {
        if (existsSync(`${file}${suffix}`)) renameSync(`${file}${suffix}`, `${file}${suffix}.damaged`);
      }
      const app = await startApp({ dataHome });
      try {
        assert.deepEqual(await app.invoke('get_optimisation_history'), []);
      } finally {
        await app.stop();
      }
    }
  });
});
