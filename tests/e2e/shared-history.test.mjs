// Two processes on one data folder (the server and the tool, two tools)
// changing the same values, staged into the interleavings that used to
// break the history: a change held between its pending entry and its row
// (QB_PAUSE_AFTER) while the other process changes the same value, starts,
// or holds the database; a change ended after its write (QB_END_AFTER).
// After each, every value's newest history row is what the registry holds.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, describe, it } from 'node:test';

import { ENDED_BY_HOOK, PROFILE_TWEAKS, disagreements, machineState, toolOn } from './crash-journal.mjs';
import { root, startApp } from './harness.mjs';
import { changeUnderWay, databaseOf, pendingEntries, runTool, sql, wholeProfileAndPoint } from './interleaving.mjs';

const binary = resolve(root, process.env.QB_BINARY ?? 'build/asan/quillbright');
const invokeTool = resolve(dirname(binary), 'quillbright-invoke');
const folders = [];
after(() => folders.forEach((f) => rmSync(f, { recursive: true, force: true })));

function freshFolder() {
  const dataHome = mkdtempSync(join(tmpdir(), 'qb-shared-history-'));
  folders.push(dataHome);
  toolOn(invokeTool, dataHome).ok([['check_admin']]);
  return dataHome;
}

function agrees(dataHome, before, label) {
  const now = machineState(toolOn(invokeTool, dataHome));
  assert.deepEqual(disagreements(before, now), [], label);
  assert.equal(pendingEntries(dataHome), 0, `${label}: nothing left pending`);
  return now;
}

const rowsOf = (state, id) => state.rows.filter((row) => row.tweak_id === id);

// Another connection that takes the database's write lock and keeps it for
// `holdMs`, as a database tool or a backup would; resolves once it holds it.
function holdDatabase(dataHome, holdMs) {
  const holder = spawn('sqlite3', [databaseOf(dataHome)], { stdio: ['pipe', 'pipe', 'inherit'] });
  const released = new Promise((r) => holder.on('close', r));
  const holding = new Promise((resolveHold) => {
    holder.stdout.on('data', (c) => {
      if (String(c).includes('holding')) resolveHold();
    });
  });
  holder.stdin.write("BEGIN IMMEDIATE;\nSELECT 'holding';\n");
  setTimeout(() => holder.stdin.end('COMMIT;\n'), holdMs);
  return { holding, released };
}

describe('one history for every process on the data folder', () => {
  it('a restore held after its pending entry while another process applies the same value', async () => {
    const dataHome = freshFolder();
    const tool = toolOn(invokeTool, dataHome);
    const [point] = tool.ok([['create_restore_point', { name: 'Before' }]]);
    // The point holds the one value, so the held restore is that value's.
    const recorded = JSON.parse(sql(dataHome, `SELECT tweak_snapshot FROM restore_points WHERE id = '${point.id}'`));
    const only = recorded.filter((item) => item.id === 'network-throttling');
    sql(dataHome, `UPDATE restore_points SET tweak_snapshot = '${JSON.stringify(only)}' WHERE id = '${point.id}'`);
    // Changed since the point, so that the restore writes it (a value
    // already as recorded is left alone).
    tool.ok([['apply_tweak', { tweakId: 'network-throttling' }]]);
    const before = machineState(tool);
    const restoring = runTool(invokeTool, dataHome, [['restore_from_point', { pointId: point.id }]], {
      QB_PAUSE_AFTER: 'pending:2500',
    });
    await changeUnderWay(dataHome);
    const applied = await runTool(invokeTool, dataHome, [['apply_tweak', { tweakId: 'network-throttling' }]]);
    const restored = await restoring;
    assert.equal(restored.status, 0, restored.stderr);
    assert.equal(applied.status, 0, applied.stderr);
    // The apply waited for the restore: it read what the restore left.
    assert.equal(applied.replies[0].previousValue, only[0].value);
    assert.equal(applied.replies[0].newValue, '4294967295');
    const now = agrees(dataHome, before, 'restore and apply');
    assert.equal(now.values.get('network-throttling'), '4294967295');
    assert.equal(rowsOf(now, 'network-throttling')[0].new_value, '4294967295');
  });

  it('an apply held after its pending entry while another process restores the same value', async () => {
    const dataHome = freshFolder();
    const before = machineState(toolOn(invokeTool, dataHome));
    const applying = runTool(invokeTool, dataHome, [['apply_tweak', { tweakId: 'game-dvr' }]], {
      QB_PAUSE_AFTER: 'pending:2500',
    });
    await changeUnderWay(dataHome);
    const restored = await runTool(invokeTool, dataHome, [['restore_tweak', { tweakId: 'game-dvr' }]]);
    const applied = await applying;
    assert.equal(applied.status, 0, applied.stderr);
    assert.equal(restored.status, 0, restored.stderr);
    assert.equal(restored.replies[0].previousValue, applied.replies[0].newValue, 'the restore read what the apply left');
    const now = agrees(dataHome, before, 'apply and restore');
    const rows = rowsOf(now, 'game-dvr');
    assert.equal(rows.length, 2);
    // Newest first, in the order the changes landed.
    assert.equal(rows[0].rolled_back, 1);
    assert.equal(rows[1].rolled_back, 0);
  });

  // A second start while a change is under way must not settle that
  // change's entry: its process is alive and about to write.
  for (const second of ['tool', 'server']) {
    it(`a ${second} started while a tool's change is held, the tool then ended after its write`, async () => {
      const dataHome = freshFolder();
      const before = machineState(toolOn(invokeTool, dataHome));
      let endedAt = 0;
      const applying = runTool(invokeTool, dataHome, [['apply_tweak', { tweakId: 'menu-show-delay' }]], {
        QB_PAUSE_AFTER: 'pending:5000',
        QB_END_AFTER: 'written:1',
      }).then((r) => {
        endedAt = Date.now();
        return r;
      });
      await changeUnderWay(dataHome);
      let startedAt;
      if (second === 'tool') {
        const read = await runTool(invokeTool, dataHome, [['get_optimisation_history']]);
        startedAt = Date.now();
        assert.equal(read.status, 0, read.stderr);
      } else {
        const app = await startApp({ dataHome });
        startedAt = Date.now();
        try {
          const ended = await applying;
          assert.equal(ended.status, ENDED_BY_HOOK, ended.stderr);
          // The running server sees the ended change once it reads the
          // history: the entry is settled then, not at its next start.
          const rows = (await app.invoke('get_optimisation_history')).filter((r) => r.tweak_id === 'menu-show-delay');
          assert.equal(rows.length, 1);
          assert.equal(rows[0].new_value, '0');
        } finally {
          await app.stop().catch(() => {});
        }
      }
      const ended = await applying;
      assert.equal(ended.status, ENDED_BY_HOOK, ended.stderr);
      assert.ok(startedAt < endedAt, `the ${second} had started before the held change ended`);
      const now = agrees(dataHome, before, `${second} started meanwhile`);
      assert.equal(now.values.get('menu-show-delay'), '0');
      assert.equal(rowsOf(now, 'menu-show-delay').length, 1);
    });
  }

  it('the server applying every tweak for the page while the tool restores a point, round after round', async () => {
    const dataHome = freshFolder();
    const { profileId, pointId } = wholeProfileAndPoint(toolOn(invokeTool, dataHome));
    const before = machineState(toolOn(invokeTool, dataHome));
    const app = await startApp({ dataHome });
    try {
      for (let round = 0; round < 4; round += 1) {
        const [profile, restore] = await Promise.all([
          app.invoke('apply_optimisation_profile', { profileId }),
          runTool(invokeTool, dataHome, [['restore_from_point', { pointId }]]),
        ]);
        assert.equal(restore.status, 0, restore.stderr);
        assert.equal(profile.success, true, profile.message);
        assert.deepEqual(disagreements(before, machineState(toolOn(invokeTool, dataHome))), [], `round ${round}`);
      }
    } finally {
      await app.stop();
    }
  });

  it('two tools applying and restoring the same tweaks at once, round after round', async () => {
    const dataHome = freshFolder();
    const ids = ['game-dvr', 'menu-show-delay', 'startup-delay', 'mouse-hover-time'];
    const before = machineState(toolOn(invokeTool, dataHome));
    for (let round = 0; round < 4; round += 1) {
      const runs = await Promise.all([
        runTool(invokeTool, dataHome, ids.map((id) => ['apply_tweak', { tweakId: id }])),
        runTool(invokeTool, dataHome, ids.map((id) => ['restore_tweak', { tweakId: id }])),
      ]);
      for (const run of runs) assert.equal(run.status, 0, run.stderr);
      assert.deepEqual(disagreements(before, machineState(toolOn(invokeTool, dataHome))), [], `round ${round}`);
    }
  });

  // More runs waiting for the lock than the server has workers for its
  // commands (as many as the machine has cores, at least four): a read sent
  // after them is answered while every run still waits.
  it('runs of the server waiting for a change the tool holds leave the reads their answers', async () => {
    const dataHome = freshFolder();
    const tool = toolOn(invokeTool, dataHome);
    tool.ok([['create_optimisation_profile', { name: 'Two', description: '', tweakIds: ['startup-delay', 'menu-show-delay'] }]]);
    const [profiles] = tool.ok([['get_optimisation_profiles']]);
    const profileId = profiles.find((p) => p.name === 'Two').id;
    const [point] = tool.ok([['create_restore_point', { name: 'Before' }]]);
    const app = await startApp({ dataHome });
    try {
      const events = [];
      const holding = runTool(invokeTool, dataHome, [['apply_tweak', { tweakId: 'game-dvr' }]], {
        QB_PAUSE_AFTER: 'pending:5000',
      }).then((r) => {
        events.push('tool');
        return r;
      });
      await changeUnderWay(dataHome);
      const runs = Array.from({ length: Math.max(4, cpus().length) + 2 }, (_, i) =>
        (i % 2 === 0
          ? app.invoke('apply_optimisation_profile', { profileId })
          : app.invoke('restore_from_point', { pointId: point.id })
        ).finally(() => events.push('run')),
      );
      // The runs are given a moment to reach the server first.
      await new Promise((r) => setTimeout(r, 300));
      const categories = await app.invoke('get_tweak_categories');
      events.push('read');
      assert.ok(categories.length > 0);
      assert.deepEqual(events, ['read'], 'the read waited behind the runs');
      assert.equal((await holding).status, 0);
      for (const run of await Promise.allSettled(runs)) {
        // Each ran once the tool was done, or was refused for the time it waited.
        if (run.status === 'fulfilled') assert.equal(typeof run.value.success, 'boolean');
        else assert.match(run.reason.message, /^Nothing was changed: another change of tweak values/);
      }
    } finally {
      await app.stop();
    }
  });

  it('a change that cannot have the lock in time is refused and changes nothing', async () => {
    const dataHome = freshFolder();
    // Held well past the other's ten seconds, counted from its own start,
    // however long a busy machine takes to start it.
    const holding = runTool(invokeTool, dataHome, [['apply_tweak', { tweakId: 'game-dvr' }]], {
      QB_PAUSE_AFTER: 'pending:25000',
    });
    await changeUnderWay(dataHome);
    const refused = await runTool(invokeTool, dataHome, [['apply_tweak', { tweakId: 'startup-delay' }]]);
    assert.equal(refused.status, 1);
    assert.equal(
      refused.stderr.trim(),
      'Nothing was changed: another change of tweak values, in this or another Quillbright process, did not end within 10 seconds',
    );
    assert.equal(pendingEntries(dataHome), 1, 'the refused change wrote no entry');
    assert.equal((await holding).status, 0);
    const now = machineState(toolOn(invokeTool, dataHome));
    assert.equal(now.values.get('startup-delay'), 'NotSet');
    assert.equal(rowsOf(now, 'startup-delay').length, 0);
  });

  // With history rows refused (a full disk), an apply is made and answered
  // without its row; the restore asked for next is refused, so that once
  // rows are taken again the apply's row is written and not judged against
  // a value the restore moved back.
  it('a change whose row the history refused keeps it: no change is made after it until it is written', () => {
    const dataHome = freshFolder();
    const tool = toolOn(invokeTool, dataHome);
    const before = machineState(tool);
    sql(dataHome, "CREATE TRIGGER refuse_rows BEFORE INSERT ON optimisation_history BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    const applied = tool.run([['apply_tweak', { tweakId: 'menu-show-delay' }]]);
    assert.equal(applied.status, 1);
    assert.match(applied.stderr, /^The change was made, but its history could not be written: the disk is full$/m);
    const restored = tool.run([['restore_tweak', { tweakId: 'menu-show-delay' }]]);
    assert.equal(restored.status, 1);
    assert.match(
      restored.stderr,
      /^Nothing was changed: the history row of an earlier change \(Reduce Menu Show Delay\) cannot be written yet \(the disk is full\); no change is made until it is$/m,
    );
    assert.equal(pendingEntries(dataHome), 1);
    sql(dataHome, 'DROP TRIGGER refuse_rows;');
    const now = agrees(dataHome, before, 'once rows are taken again');
    assert.equal(now.values.get('menu-show-delay'), '0');
    assert.deepEqual(
      rowsOf(now, 'menu-show-delay').map((r) => [r.previous_value, r.new_value]),
      [['400', '0']],
    );
  });

  // A point made while another process applies a profile waits for the
  // profile's end: it holds all of the profile's values, not some.
  it('a restore point made while another process runs a profile holds the whole run', async () => {
    const dataHome = freshFolder();
    const tool = toolOn(invokeTool, dataHome);
    tool.ok([['create_optimisation_profile', { name: 'Several', description: '', tweakIds: PROFILE_TWEAKS }]]);
    const [profiles] = tool.ok([['get_optimisation_profiles']]);
    const profileId = profiles.find((p) => p.name === 'Several').id;
    const applying = runTool(invokeTool, dataHome, [['apply_optimisation_profile', { profileId }]], { QB_PAUSE_AFTER: 'written:800' });
    await changeUnderWay(dataHome);
    const made = await runTool(invokeTool, dataHome, [['create_restore_point', { name: 'Meanwhile' }]]);
    const applied = await applying;
    assert.equal(applied.status, 0, applied.stderr);
    assert.equal(made.status, 0, made.stderr);
    assert.ok(applied.replies[0].applied >= 3, applied.replies[0].message);
    const snapshot = JSON.parse(sql(dataHome, `SELECT tweak_snapshot FROM restore_points WHERE id = '${made.replies[0].id}'`));
    const after = machineState(tool);
    assert.equal(snapshot.length, after.values.size);
    assert.deepEqual(
      snapshot.filter((item) => item.value !== after.values.get(item.id)).map((item) => item.id),
      [],
      'the point holds every value as the profile left it',
    );
  });

  it('a run whose row waits for a held database does not answer success, and names the change', async () => {
    const dataHome = freshFolder();
    const tool = toolOn(invokeTool, dataHome);
    tool.ok([['create_optimisation_profile', { name: 'One', description: '', tweakIds: ['startup-delay'] }]]);
    const [profiles] = tool.ok([['get_optimisation_profiles']]);
    const profileId = profiles.find((p) => p.name === 'One').id;
    const before = machineState(tool);
    const [name] = tool.ok([['get_available_tweaks']]).map((tweaks) => tweaks.find((t) => t.id === 'startup-delay').name);

    // The database is taken right after the write, while the run waits, and
    // held past the pause and the five seconds a statement waits for it:
    // the holder may take seconds to start on a busy machine.
    const held = { QB_PAUSE_AFTER: 'written:6000' };
    const applying = runTool(invokeTool, dataHome, [['apply_optimisation_profile', { profileId }]], held);
    await changeUnderWay(dataHome);
    let holder = holdDatabase(dataHome, 15000);
    await holder.holding;
    let done = await applying;
    await holder.released;
    assert.equal(done.status, 0, done.stderr);
    assert.deepEqual(done.replies[0], {
      applied: 1,
      failed: 0,
      inPlace: 0,
      leftOut: 0,
      message: `1 tweak applied, 0 failed; the history row of ${name} could not be written (database is locked)`,
      needsAdmin: 0,
      notTried: 0,
      success: false,
      unknown: 0,
    });
    assert.match(done.stderr, /^Failed to record history: database is locked$/m);
    const now = agrees(dataHome, before, 'a row that waited');
    assert.equal(rowsOf(now, 'startup-delay').length, 1, 'the next start wrote the row');

    // Already at its target, an apply writes nothing and needs no row, so a
    // held database is no matter to it.
    holder = holdDatabase(dataHome, 3000);
    await holder.holding;
    done = await runTool(invokeTool, dataHome, [['apply_tweak', { tweakId: 'startup-delay' }]], held);
    await holder.released;
    assert.equal(done.status, 0, done.stderr);
    assert.equal(done.replies[0].message, `Tweak '${name}' was already applied; nothing was changed`);
    assert.equal(rowsOf(agrees(dataHome, before, 'an unchanged value'), 'startup-delay').length, 1);
  });
});
