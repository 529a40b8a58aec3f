// The settings and history pages against the native program: a backup of
// every table, and the history the history page shows.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openPage, startApp } from './harness.mjs';

let app;
let browser;

before(async () => {
  app = await startApp();
  browser = await launchBrowser({ reducedMotion: true });
  // Something to back up: a named restore point and three changes.
  await app.invoke('create_restore_point', { name: 'Before gaming' });
  for (const tweakId of ['menu-show-delay', 'game-dvr', 'advertising-id']) {
    assert.equal((await app.invoke('apply_tweak', { tweakId })).success, true);
  }
});

after(async () => {
  await browser?.close();
  await app?.stop();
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
