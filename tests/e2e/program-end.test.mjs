// The loopback mode asked to end (SIGTERM, Ctrl+C) while a page's change is
// under way: no change starts from then on, the one under way finishes and
// writes its row, the page gets its answer, and only then does the program
// end. The database is read as another program would (a start of ours
// would settle what it found) before anything of ours starts again.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, describe, it } from 'node:test';

import { disagreements, machineState, toolOn } from './crash-journal.mjs';
import { root, startApp } from './harness.mjs';
import { changeUnderWay, pendingEntries, sql } from './interleaving.mjs';

const binary = resolve(root, process.env.QB_BINARY ?? 'build/asan/quillbright');
const invokeTool = resolve(dirname(binary), 'quillbright-invoke');
const folders = [];
after(() => folders.forEach((f) => rmSync(f, { recursive: true, force: true })));

const CLOSING = 'Quillbright is closing: no new change is started';

describe('the end of the loopback mode waits for the change under way', () => {
  // Held after the registry write, before its row: the moment an end used
  // to cut in two.
  for (const signal of ['SIGTERM', 'SIGINT']) {
    it(`${signal} while an apply is held after its write`, async () => {
      const dataHome = mkdtempSync(join(tmpdir(), 'qb-program-end-'));
      folders.push(dataHome);
      const tool = toolOn(invokeTool, dataHome);
      const before = machineState(tool);
      const app = await startApp({ dataHome, env: { QB_PAUSE_AFTER: 'written:3000' } });
      const applying = app.invoke('apply_tweak', { tweakId: 'menu-show-delay' });
      await changeUnderWay(dataHome);
      process.kill(app.pid, signal);
      // A change sent once the end was asked never starts: the program
      // still serves while it waits, and refuses it.
      const later = app.invoke('apply_tweak', { tweakId: 'game-dvr' }).then(
        (reply) => ({ reply }),
        (err) => ({ error: err.message }),
      );

      const reply = await applying;
      assert.equal(reply.success, true, reply.message);
      assert.deepEqual([reply.previousValue, reply.newValue], ['400', '0']);
      const ended = await app.exited;
      assert.deepEqual(ended, { code: 0, signal: null }, app.stderr());
      assert.deepEqual(await later, { error: CLOSING });

      // Before anything of ours starts again: the row is there, nothing is
      // left pending.
      assert.equal(pendingEntries(dataHome), 0);
      assert.equal(sql(dataHome, 'SELECT tweak_id || \':\' || previous_value || \'>\' || new_value FROM optimisation_history'), 'menu-show-delay:400>0');
      const now = machineState(tool);
      assert.deepEqual(disagreements(before, now), []);
      assert.equal(now.values.get('menu-show-delay'), '0');
      assert.equal(now.values.get('game-dvr'), before.values.get('game-dvr'));
      await app.stop();
    });
  }
});
