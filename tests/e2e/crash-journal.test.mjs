// A process that ends between a registry write and its history row, at
// every such moment of a single apply, a profile and a restore point: the
// next start of the tool settles what was left pending, and then every
// tweak holds exactly what its history says. The process is ended by the
// change fault hook (QB_END_AFTER), so each moment is hit every time.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { after, describe, it } from 'node:test';

import { ENDED_BY_HOOK, copyOf, disagreements, machineState, prepareScenario } from './crash-journal.mjs';
import { root } from './harness.mjs';

const binary = resolve(root, process.env.QB_BINARY ?? 'build/asan/quillbright');
const invokeTool = resolve(dirname(binary), 'quillbright-invoke');
const folders = [];
after(() => folders.forEach((f) => rmSync(f, { recursive: true, force: true })));

// The moments tried of each run, given how many values it writes: every
// write of the short runs, a spread of the restore's.
const MOMENTS = {
  single: () => [1],
  profile: () => [1, 2, 3, 4, 5, 6],
  restore: (writes) => [...new Set([1, Math.ceil(writes / 2), writes])],
};

describe('a change and its history survive the end of the process together', () => {
  for (const [name, moments] of Object.entries(MOMENTS)) {
    it(`${name}: ended before or after each write, the next start agrees with the registry`, () => {
      const scenario = prepareScenario(invokeTool, name);
      folders.push(scenario.tool.dataHome);
      const counts = moments(scenario.writes);
      const before = machineState(scenario.tool);
      for (const point of ['pending', 'written']) {
        for (const n of counts) {
          assert.ok(n <= scenario.writes);
          const tool = copyOf(invokeTool, scenario);
          folders.push(tool.dataHome);
          const ended = tool.run(scenario.calls, { QB_END_AFTER: `${point}:${n}` });
          assert.equal(ended.status, ENDED_BY_HOOK, `${point}:${n} ended the run (${ended.stderr})`);
          assert.deepEqual(ended.replies, [], 'no reply was given');
          const now = machineState(tool);
          assert.deepEqual(disagreements(before, now), [], `${point}:${n}`);
          // Ended after its n-th write, the run changed n values, each now
          // with its row; ended before it, n - 1.
          const changed = [...now.values].filter(([id, value]) => value !== before.values.get(id)).length;
          const rows = now.rows.length - before.rows.length;
          // Every run writes only values that change (the restore leaves
          // those already as recorded alone).
          assert.equal(changed, point === 'written' ? n : n - 1, `${point}:${n} values changed`);
          assert.equal(rows, changed, `${point}:${n} one row per value changed`);
        }
      }
      // Run to its end, the same run answers and agrees too.
      const tool = copyOf(invokeTool, scenario);
      folders.push(tool.dataHome);
      tool.ok(scenario.calls);
      assert.deepEqual(disagreements(before, machineState(tool)), []);
    });
  }
});
