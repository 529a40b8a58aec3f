// The assistant, restore centre, history and settings pages against the
// native program. One simulated PC whose System Restore is switched off, so
// a restore point is a Quillbright snapshot only and the page must say so.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openPage, startApp } from './harness.mjs';

let app;
let browser;

before(async () => {
  app = await startApp({
    prepare: ({ editSim }) => editSim('system_restore', (doc) => ({ ...doc, enabled: false })),
  });
  browser = await launchBrowser({ reducedMotion: true });
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

const status = (tweakId) => app.invoke('get_tweak_status', { tweakId });

describe('restore centre', () => {
  it('lists a change made elsewhere and rolls it back only on OK', async () => {
    const applied = await app.invoke('apply_tweak', { tweakId: 'menu-show-delay' });
    assert.equal(applied.success, true);
    const view = await openPage(app, browser.context, '/restore-centre');
    const { page } = view;
    const rows = page.getByTestId('history-row');
    await rows.first().waitFor();
    assert.equal(await rows.count(), 1);
    assert.equal(await rows.first().getAttribute('data-status'), 'success');
    await page.getByRole('tab', { name: 'History (1)' }).waitFor();
    await view.screenshot('restore-centre');

    const rollback = page.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' });
    view.answerDialogs(false);
    await rollback.click();
    await page.waitForTimeout(300);
    assert.deepEqual(view.dialogs.map((d) => d.message), ['Restore "Reduce Menu Show Delay" to its Windows default?']);
    assert.equal(view.sent('restore_tweak').length, 0);
    assert.equal((await status('menu-show-delay')).isApplied, true);

    view.answerDialogs(true);
    await rollback.click();
    await page.getByRole('tab', { name: 'History (2)' }).waitFor();
    assert.deepEqual(view.sent('restore_tweak').map((c) => c.args), [{ tweakId: 'menu-show-delay' }]);
    const now = await status('menu-show-delay');
    assert.equal(now.isApplied, false);
    assert.equal(now.current, now.original);
    assert.deepEqual(await rows.evaluateAll((els) => els.map((e) => e.dataset.status)), ['rolled-back', 'success']);
    const notes = await view.notifications();
    assert.deepEqual(notes[0], { type: 'success', title: 'Rolled Back', message: "Tweak 'Reduce Menu Show Delay' restored to Windows default" });
    await view.close();
  });

  it('creates a snapshot-only point when Windows makes none, and restores from it', async () => {
    const view = await openPage(app, browser.context, '/restore-centre');
    const { page } = view;
    await page.getByRole('tab', { name: 'Restore Points (0)' }).click();
    const create = page.getByRole('button', { name: 'Create Restore Point' }).first();

    view.answerDialogs(null, '');
    await create.click();
    await create.click();
    await page.waitForTimeout(300);
    assert.equal(view.dialogs.length, 2);
    assert.equal(view.sent('create_restore_point').length, 0);

    view.answerDialogs('Before gaming');
    await create.click();
    await page.getByRole('tab', { name: 'Restore Points (1)' }).waitFor();
    assert.equal(await page.getByTestId('restore-point-name').textContent(), 'Before gaming');
    const [note] = await view.notifications();
    assert.deepEqual(note, {
      type: 'warning',
      title: 'Windows Restore Point Not Created',
      message: 'Snapshot saved (Windows System Restore unavailable or disabled)',
    });
    assert.deepEqual(app.readSim('system_restore').checkpoints ?? [], []);
    await view.screenshot('restore-centre-points');

    // A change after the point is undone by restoring it.
    assert.equal((await app.invoke('apply_tweak', { tweakId: 'game-dvr' })).success, true);
    assert.equal((await status('game-dvr')).isApplied, true);
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Restore Before gaming' }).click();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]')?.getAttribute('aria-label') === 'Notifications (2)');
    assert.equal(view.sent('restore_from_point').length, 1);
    assert.equal((await status('game-dvr')).isApplied, false);
    const notes = await view.notifications();
    assert.equal(notes[0].title, 'Restore Point Applied');
    assert.match(notes[0].message, /^\d+ tweaks restored, 0 failed$/);
    await view.close();
  });
});

describe('settings and history', () => {
  it('downloads a backup of every table, then clears the history the history page shows', async () => {
    const view = await openPage(app, browser.context, '/settings');
    const { page } = view;
    await page.getByTestId('db-count-optimisation_history').filter({ hasText: /^\d+History records$/ }).waitFor();
    await view.screenshot('settings');
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export All Data' }).click()]);
    assert.match(download.suggestedFilename(), /^quillbright-backup-\d+\.json$/);
    const backup = JSON.parse(readFileSync(await download.path(), 'utf8'));
    assert.deepEqual(Object.keys(backup), [
      'ai_conversations', 'ai_messages', 'ai_settings', 'optimisation_history', 'optimisation_profiles', 'profile_tweaks',
      'restore_points', 'settings', 'system_info_cache', 'tweak_categories', 'tweaks',
    ]);
    assert.ok(backup.optimisation_history.length >= 3);
    assert.equal(backup.restore_points[0].name, 'Before gaming');

    const history = await openPage(app, browser.context, '/optimisation-history');
    await history.page.getByTestId('history-row').first().waitFor();
    await history.screenshot('optimisation-history');

    view.answerDialogs(false, true);
    const clear = page.getByRole('button', { name: 'Clear All History' });
    await clear.click();
    await page.waitForTimeout(300);
    assert.equal(view.sent('clear_optimisation_history').length, 0);
    await clear.click();
    await page.getByTestId('db-count-optimisation_history').filter({ hasText: /^0History records$/ }).waitFor();
    assert.deepEqual(await app.invoke('get_optimisation_history'), []);

    await history.page.getByRole('button', { name: 'Refresh' }).click();
    await history.page.getByText('No Records Found').waitFor();
    assert.equal(await history.page.getByTestId('history-row').count(), 0);
    await history.close();
    await view.close();
  });
});

describe('assistant', () => {
  it('answers without a model and carries out confirmed proposals', async () => {
    const view = await openPage(app, browser.context, '/kesta-ai');
    const { page } = view;
    const box = page.getByRole('textbox', { name: 'Message to Kesta AI' });
    await page.getByTestId('ai-status-chip').filter({ hasText: 'Ready' }).waitFor();
    await view.screenshot('kesta-ai-welcome');

    await box.fill('hello <b>there</b>');
    await box.press('Enter');
    const answers = page.getByTestId('message-assistant');
    await answers.first().waitFor();
    assert.equal(await page.getByTestId('message-text').first().textContent(), 'hello <b>there</b>');
    assert.ok((await answers.first().getByTestId('message-text').textContent()).length > 20);
    assert.equal(await answers.first().getByTestId('proposal-card').count(), 0);

    assert.ok((await app.invoke('get_cleanup_estimates')).temp_files > 0);
    await box.fill('Clean up disk space');
    await box.press('Enter');
    const cards = answers.nth(1).getByTestId('proposal-card');
    await cards.first().waitFor();
    assert.equal(await cards.count(), 5);
    await cards.filter({ hasText: 'Clean Temporary Files' }).getByRole('button', { expanded: false }).click();
    await page.getByRole('button', { name: 'Confirm & Apply' }).click();
    await page.getByRole('button', { name: 'Confirm & Apply' }).waitFor();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]') !== null);
    const [cleaned] = await view.notifications();
    assert.equal(cleaned.title, 'Cleanup Complete');
    assert.match(cleaned.message, /^Clean Temporary Files: .* freed$/);
    assert.equal((await app.invoke('get_cleanup_estimates')).temp_files, 0);

    await box.fill('Lower my ping');
    await box.press('Enter');
    const dns = answers.nth(2).getByTestId('proposal-card').filter({ hasText: 'Switch to Cloudflare DNS' });
    await dns.waitFor();
    await dns.getByRole('button', { expanded: false }).click();
    await dns.getByRole('button', { name: 'Confirm & Apply' }).click();
    await page.waitForFunction(() => document.querySelector('[aria-label^="Notifications ("]')?.getAttribute('aria-label') === 'Notifications (2)');
    assert.deepEqual(view.sent('change_dns').map((c) => c.args), [{ primary: '1.1.1.1', secondary: '1.0.0.1' }]);
    assert.deepEqual((await app.invoke('get_system_info')).network.dns, ['1.1.1.1', '1.0.0.1']);
    await view.screenshot('kesta-ai');
    await view.close();
  });
});
