// The restore centre against the native program. The simulated PC has System
// Restore switched off, so a restore point is a Quillbright snapshot only and
// the page must say so.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { HKCU, answered, appAndBrowser, invokeWithTool, noticeAfter, registryValue, screenshotsAtEverySize, waitForNotice } from './harness.mjs';
import { sql } from './interleaving.mjs';

const ctx = appAndBrowser({
  app: { prepare: ({ editSim }) => editSim('system_restore', (doc) => ({ ...doc, enabled: false })) },
  browser: { reducedMotion: true },
});

const status = (tweakId) => ctx.app.invoke('get_tweak_status', { tweakId });

describe('restore centre', () => {
  it('lists a change made elsewhere and rolls it back only on OK', async () => {
    const applied = await ctx.app.invoke('apply_tweak', { tweakId: 'menu-show-delay' });
    assert.equal(applied.success, true);
    const view = await ctx.open('/restore-centre');
    const { page } = view;
    const rows = page.getByTestId('history-row');
    await rows.first().waitFor();
    assert.equal(await rows.count(), 1);
    assert.equal(await rows.first().getAttribute('data-status'), 'success');
    await page.getByRole('tab', { name: 'History (1)' }).waitFor();
    await view.screenshot('restore-centre');

    const rollback = page.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' });
    // Cancelled: nothing is sent. The question is the page's own dialog,
    // kept on a screenshot while it is open.
    view.answerDialogs(async () => {
      await view.screenshot('restore-centre-rollback-question');
      return false;
    });
    await rollback.click();
    await answered(view, 1);
    assert.deepEqual(view.dialogs.map((d) => d.message), ['Roll "Reduce Menu Show Delay" back to the value it had before this change (400)?']);
    assert.equal(view.sent('restore_tweak').length, 0);
    assert.equal((await status('menu-show-delay')).isApplied, true);

    view.answerDialogs(true);
    await rollback.click();
    await page.getByRole('tab', { name: 'History (2)' }).waitFor();
    // The rollback names the history row, whose earlier value it writes back.
    const appliedRow = (await ctx.app.invoke('get_optimisation_history')).find((r) => r.rolled_back === 0);
    assert.deepEqual(view.sent('restore_tweak').map((c) => c.args), [{ tweakId: 'menu-show-delay', historyId: appliedRow.id }]);
    const now = await status('menu-show-delay');
    assert.equal(now.isApplied, false);
    assert.equal(now.current, now.original);
    assert.deepEqual(await rows.evaluateAll((els) => els.map((e) => e.dataset.status)), ['rolled-back', 'success']);
    // Its badge says what the rollback wrote: the earlier value, which the registry holds.
    assert.equal(await rows.first().getByTestId('history-status').getAttribute('title'), 'Rolled back: set to 400');
    assert.equal(registryValue(ctx.app, HKCU, 'Control Panel\\Desktop', 'MenuShowDelay'), '400');
    // The applied row was rolled back: it says so and offers no second rollback.
    assert.equal(await rows.nth(1).getByRole('button', { name: /^Rollback/ }).count(), 0);
    assert.equal(await rows.nth(1).getByTestId('rolled-back-note').textContent(), 'Rolled back');
    await page.getByRole('searchbox', { name: 'Search operations' }).fill('nothing like this');
    await page.getByText('No operations match the search and filters.').waitFor();
    await page.getByRole('searchbox', { name: 'Search operations' }).fill('');
    const notes = await view.notifications();
    assert.deepEqual(notes[0], { type: 'success', title: 'Rolled Back', message: "Tweak 'Reduce Menu Show Delay' rolled back to its earlier value (400)" });
    await view.close();
  });

  it('creates a snapshot-only point when Windows makes none, and restores from it', async () => {
    const view = await ctx.open('/restore-centre');
    const { page } = view;
    await page.getByRole('tab', { name: 'Restore Points (0)' }).click();
    const create = page.getByRole('button', { name: 'Create Restore Point' }).first();

    // Cancel says nothing; OK on a blank name (or only spaces) says what is needed.
    view.answerDialogs(null, '', '   ');
    await create.click();
    await create.click();
    await create.click();
    await answered(view, 3);
    assert.equal(view.sent('create_restore_point').length, 0);
    await page.getByRole('tab', { name: 'Restore Points (0)' }).waitFor();
    const needed = (await view.notifications()).filter((n) => n.title === 'Name Needed');
    assert.equal(needed.length, 2);
    assert.equal(needed[0].type, 'warning');
    assert.match(needed[0].message, /needs a name.*No restore point was created/);
    await view.clearNotices();

    view.answerDialogs('Before gaming');
    await create.click();
    await page.getByRole('tab', { name: 'Restore Points (1)' }).waitFor();
    assert.equal(await page.getByTestId('restore-point-name').textContent(), 'Before gaming');
    // The user named it: it is not described as automatic, on the page or in the database.
    assert.doesNotMatch(await page.getByTestId('restore-points').textContent(), /automatic/i);
    const [note] = await view.notifications();
    assert.deepEqual(note, {
      type: 'warning',
      title: 'Windows Restore Point Not Created',
      message: 'Snapshot saved (Windows System Restore unavailable or disabled)',
    });
    assert.deepEqual(ctx.app.readSim('system_restore').checkpoints ?? [], []);
    await view.screenshot('restore-centre-points');

    // A change after the point is undone by restoring it.
    assert.equal((await ctx.app.invoke('apply_tweak', { tweakId: 'game-dvr' })).success, true);
    assert.equal((await status('game-dvr')).isApplied, true);
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Restore Before gaming' }).click();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]')?.getAttribute('aria-label') === 'Notifications (2)');
    assert.equal(view.sent('restore_from_point').length, 1);
    assert.equal((await status('game-dvr')).isApplied, false);
    // The value it put back is a row of the history, as every change is: a
    // restore of its own kind, no rollback.
    const rows = await ctx.app.invoke('get_optimisation_history');
    const put = rows.find((r) => r.tweak_id === 'game-dvr' && r.rolled_back_at !== null);
    assert.ok(put, 'a row for the value the restore put back');
    assert.deepEqual([put.success, put.rolled_back, put.new_value], [1, 0, (await status('game-dvr')).current]);
    await page.getByRole('tab', { name: /^History/ }).click();
    await page.locator('[data-testid="history-row"][data-tweak="game-dvr"][data-status="restored"]').waitFor();
    await screenshotsAtEverySize(view, 'restore-centre');
    const notes = await view.notifications();
    assert.equal(notes[0].title, 'Restore Point Applied');
    // Only what differed from the point was written; the rest is counted.
    assert.match(notes[0].message, /^\d+ tweaks restored, 0 failed; \d+ already in place$/);
    await view.close();
  });

  it('a restore that re-applies a tweak is a row of its own kind, which can be rolled back', async () => {
    const sticky = () => registryValue(ctx.app, HKCU, 'Control Panel\\Accessibility\\StickyKeys', 'Flags');
    assert.equal((await ctx.app.invoke('apply_tweak', { tweakId: 'keyboard-sticky-keys' })).success, true);
    const point = await ctx.app.invoke('create_restore_point', { name: 'Sticky on' });
    assert.equal((await ctx.app.invoke('restore_tweak', { tweakId: 'keyboard-sticky-keys' })).success, true);
    assert.equal(sticky(), '510');

    const view = await ctx.open('/restore-centre');
    const { page } = view;
    await page.getByRole('tab', { name: /^Restore Points/ }).click();
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Restore Sticky on' }).click();
    await page.getByRole('tab', { name: /^History/ }).click();
    const restored = page.locator('[data-testid="history-row"][data-tweak="keyboard-sticky-keys"][data-status="restored"]');
    await restored.waitFor();
    assert.equal(sticky(), '127');
    assert.equal(await restored.getByTestId('history-status').textContent(), 'Restored');
    assert.match(await restored.textContent(), /restored to the restore point's value/);
    assert.ok(point.id);

    // Undone like an apply: back to the Windows default, and said so.
    view.answerDialogs(true);
    await restored.getByRole('button', { name: 'Rollback Sticky Keys' }).click();
    await restored.getByTestId('rolled-back-note').waitFor();
    assert.equal(sticky(), '510');
    assert.equal(
      await page.locator('[data-testid="history-row"][data-tweak="keyboard-sticky-keys"]').first().getAttribute('data-status'),
      'rolled-back',
    );
    await view.close();
  });

  // A change of nothing writes no row, on any road: a single apply or
  // restore of a value in place, a run, the repeated fullscreen switch. A
  // row rolled back once is not rolled back again.
  it('a change of nothing writes no row, and a row rolled back is not rolled back again', async () => {
    const menu = () => registryValue(ctx.app, HKCU, 'Control Panel\\Desktop', 'MenuShowDelay');
    const history = () => ctx.app.invoke('get_optimisation_history');
    assert.equal(menu(), '400');
    const start = (await history()).length;
    assert.equal((await ctx.app.invoke('apply_tweak', { tweakId: 'menu-show-delay' })).previousValue, '400');
    assert.deepEqual(await ctx.app.invoke('apply_tweak', { tweakId: 'menu-show-delay' }), {
      message: "Tweak 'Reduce Menu Show Delay' was already applied; nothing was changed",
      newValue: '0',
      previousValue: '0',
      success: true,
    });
    await ctx.app.invoke('create_optimisation_profile', { name: 'Menus', description: '', tweakIds: ['menu-show-delay'] });
    const profile = (await ctx.app.invoke('get_optimisation_profiles')).find((p) => p.name === 'Menus');
    const run = await ctx.app.invoke('apply_optimisation_profile', { profileId: profile.id });
    assert.deepEqual([run.applied, run.inPlace, run.success], [0, 1, true]);
    await ctx.app.invoke('disable_fullscreen_optimizations');
    await ctx.app.invoke('disable_fullscreen_optimizations');
    // One row for the menu's change and one for the switch's first turn.
    const added = await history();
    assert.deepEqual(
      added.slice(0, added.length - start).map((r) => [r.tweak_id, r.new_value]),
      [
        ['fullscreen-optimizations-off', 'SwapEffectUpgradeEnable=0;'],
        ['menu-show-delay', '0'],
      ],
    );
    const applied = added[1];

    const view = await ctx.open('/restore-centre');
    const { page } = view;
    const menuRows = page.locator('[data-testid="history-row"][data-tweak="menu-show-delay"]');
    await menuRows.first().waitFor();
    view.answerDialogs(true);
    await menuRows.nth(0).getByRole('button', { name: 'Rollback Reduce Menu Show Delay' }).click();
    await menuRows.nth(1).getByTestId('rolled-back-note').waitFor();
    assert.equal(await menuRows.nth(0).getAttribute('data-status'), 'rolled-back');
    assert.equal(menu(), '400');
    const [rollback] = await history();
    assert.equal(rollback.undoes_id, applied.id);

    // A second rollback of the row, as a tab that still offers it sends it:
    // refused, and nothing is written.
    const count = (await history()).length;
    await assert.rejects(ctx.app.invoke('restore_tweak', { tweakId: 'menu-show-delay', historyId: applied.id }), {
      message: 'Nothing was changed: this change of Reduce Menu Show Delay (400 → 0) was already rolled back',
    });
    assert.equal((await history()).length, count);
    assert.equal(menu(), '400');
    await view.close();
  });

  // A tab left open while another program changes the tweak: at the click
  // the page reads the history and the value again.
  it('a tab left open does not roll back a row undone elsewhere, and names the later change a rollback overwrites', async () => {
    const menu = () => registryValue(ctx.app, HKCU, 'Control Panel\\Desktop', 'MenuShowDelay');
    assert.equal(menu(), '400');
    const stale = await ctx.app.invoke('apply_tweak', { tweakId: 'menu-show-delay' });
    assert.equal(stale.success, true);
    const [staleRow] = await ctx.app.invoke('get_optimisation_history');
    const view = await ctx.open('/restore-centre');
    const { page } = view;
    const row = (id) => page.locator(`[data-testid="history-row"][data-tweak="menu-show-delay"]`).filter({ hasText: id }).first();
    await page.locator('[data-testid="history-row"][data-tweak="menu-show-delay"]').first().waitFor();
    const firstRollback = () => page.locator('[data-testid="history-row"][data-tweak="menu-show-delay"]').first().getByRole('button', { name: 'Rollback Reduce Menu Show Delay' });

    // Elsewhere: that row rolled back, and the tweak applied again.
    invokeWithTool(ctx.app, 'restore_tweak', { tweakId: 'menu-show-delay', historyId: staleRow.id });
    invokeWithTool(ctx.app, 'apply_tweak', { tweakId: 'menu-show-delay' });
    assert.equal(menu(), '0');
    let notice = await noticeAfter(view, () => firstRollback().click());
    assert.deepEqual(notice, {
      type: 'info',
      title: 'Already Rolled Back',
      message: 'This change of Reduce Menu Show Delay was already rolled back, so nothing was sent.',
    });
    assert.equal(view.sent('restore_tweak').length, 0);
    assert.equal(view.dialogs.length, 0);
    assert.equal(menu(), '0');
    await row(staleRow.id).waitFor({ state: 'detached' }).catch(() => {});

    // The list now shows the newer apply first. Elsewhere again: a restore
    // point puts 200 over it.
    await page.locator('[data-testid="history-row"][data-tweak="menu-show-delay"][data-status="rolled-back"]').first().waitFor();
    const [newest] = await ctx.app.invoke('get_optimisation_history');
    assert.deepEqual([newest.previous_value, newest.new_value], ['400', '0']);
    const point = invokeWithTool(ctx.app, 'create_restore_point', { name: 'Two hundred' });
    sql(ctx.app.dataHome, `UPDATE restore_points SET tweak_snapshot = '[{"id":"menu-show-delay","value":"200"}]' WHERE id = '${point.id}'`);
    invokeWithTool(ctx.app, 'restore_from_point', { pointId: point.id });
    assert.equal(menu(), '200');
    const [later] = await ctx.app.invoke('get_optimisation_history');
    const question =
      'Roll "Reduce Menu Show Delay" back to the value it had before this change (400)?\n\n' +
      `It has changed since: it reads 200 now, set by a later change (put back from a restore point ${await page.evaluate((t) => new Date(t * 1000).toLocaleString(), later.timestamp)}: 0 → 200), and this rollback undoes that too.`;
    view.answerDialogs(async () => {
      await view.screenshot('restore-centre-rollback-later-change');
      return false;
    });
    await firstRollback().click();
    assert.equal((await answered(view, 1)).message, question);
    assert.equal(view.sent('restore_tweak').length, 0);
    assert.equal(menu(), '200');

    view.answerDialogs(true);
    notice = await noticeAfter(view, () => firstRollback().click());
    assert.deepEqual(notice, { type: 'success', title: 'Rolled Back', message: "Tweak 'Reduce Menu Show Delay' rolled back to its earlier value (400)" });
    assert.deepEqual(view.sent('restore_tweak').map((c) => c.args), [{ tweakId: 'menu-show-delay', historyId: newest.id }]);
    assert.equal(menu(), '400');
    const [undone] = await ctx.app.invoke('get_optimisation_history');
    assert.deepEqual([undone.previous_value, undone.new_value, undone.undoes_id], ['200', '400', newest.id]);
    await view.close();
  });

  // Putting back a high-risk tweak's applied value applies it: the restore
  // of a point holding it, and the rollback of the row that removed it, ask
  // the risk question after their own; Cancel there sends nothing.
  it('a restore or rollback that writes a high-risk applied value asks the risk question first', async () => {
    const kernel = () =>
      registryValue(ctx.app, 'HKEY_LOCAL_MACHINE', 'SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management', 'KernelStructureProtection');
    const onlyKernel = (id) =>
      sql(ctx.app.dataHome, `UPDATE restore_points SET tweak_snapshot = (SELECT json_group_array(json(e.value)) FROM json_each(tweak_snapshot) e WHERE json_extract(e.value, '$.id') = 'kernel-harden-disable') WHERE id = '${id}'`);
    assert.equal(kernel(), 'NotSet');
    const before = await ctx.app.invoke('create_restore_point', { name: 'Kernel default' });
    onlyKernel(before.id);
    await ctx.app.invoke('apply_tweak', { tweakId: 'kernel-harden-disable' });
    const off = await ctx.app.invoke('create_restore_point', { name: 'Kernel off' });
    onlyKernel(off.id);
    // The row that removed it: a restore point put the default back.
    await ctx.app.invoke('restore_from_point', { pointId: before.id });
    assert.equal(kernel(), 'NotSet');

    const view = await ctx.open('/restore-centre');
    const { page } = view;
    const removed = page.locator('[data-testid="history-row"][data-tweak="kernel-harden-disable"][data-status="restored"]').first();
    const rollback = () => removed.getByRole('button', { name: 'Rollback Disable Kernel Structure Protection (KASLR)' });
    view.answerDialogs(true, async () => {
      await view.screenshot('restore-centre-rollback-risk-question');
      return false;
    });
    await rollback().click();
    await answered(view, 2);
    assert.equal(view.dialogs[0].message, 'Roll "Disable Kernel Structure Protection (KASLR)" back to the value it had before this change (1)?');
    assert.equal(view.dialogs[1].title, 'Confirm Risky Tweak');
    assert.match(view.dialogs[1].message, /^Disable Kernel Structure Protection \(KASLR\)\nHigh risk/);
    assert.match(view.dialogs[1].message, /which reads not set now/);
    assert.equal(view.sent('restore_tweak').length, 0);
    assert.equal(kernel(), 'NotSet');
    view.answerDialogs(true, true);
    await rollback().click();
    await answered(view, 4);
    await page.locator('[data-testid="history-row"][data-tweak="kernel-harden-disable"][data-status="rolled-back"]').first().waitFor();
    assert.equal(view.sent('restore_tweak').length, 1);
    assert.equal(kernel(), '1');

    await ctx.app.invoke('restore_tweak', { tweakId: 'kernel-harden-disable' });
    await page.getByRole('tab', { name: /^Restore Points/ }).click();
    const restore = page.getByRole('button', { name: 'Restore Kernel off' });
    view.answerDialogs(true, false);
    await restore.click();
    await answered(view, 6);
    assert.equal(view.dialogs[5].title, 'Confirm Risky Tweak');
    assert.equal(view.sent('restore_from_point').length, 0);
    assert.equal(kernel(), 'NotSet');
    view.answerDialogs(true, true);
    await restore.click();
    await answered(view, 8);
    // Its own notice, not any earlier one: the values are the machine's once it has answered.
    await waitForNotice(view, 'Restore Point Applied');
    assert.deepEqual(view.sent('restore_from_point').map((c) => c.args), [{ pointId: off.id }]);
    assert.equal(kernel(), '1');
    await ctx.app.invoke('restore_tweak', { tweakId: 'kernel-harden-disable' });
    await view.close();
  });
});
