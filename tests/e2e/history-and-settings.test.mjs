// The settings and history pages against the native program: a backup of
// every table, and the history the history page shows.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appAndBrowser, downloadedText, openPage, screenshotsAtEverySize, startApp } from './harness.mjs';

const ctx = appAndBrowser({
  browser: { reducedMotion: true },
  // Something to back up: a named restore point and three changes.
  async setup(app) {
    await app.invoke('create_restore_point', { name: 'Before gaming' });
    for (const tweakId of ['menu-show-delay', 'game-dvr', 'advertising-id']) {
      assert.equal((await app.invoke('apply_tweak', { tweakId })).success, true);
    }
  },
});

describe('settings and history', () => {
  it('downloads a backup of every table, then clears the history the history page shows', async () => {
    const view = await ctx.open('/settings');
    const { page } = view;
    await page.getByTestId('db-count-optimisation_history').filter({ hasText: /^\d+History records$/ }).waitFor();
    await view.screenshot('settings');
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export All Data' }).click()]);
    assert.match(download.suggestedFilename(), /^quillbright-backup-\d+\.json$/);
    const backup = JSON.parse(await downloadedText(download));
    assert.deepEqual(Object.keys(backup), [
      'ai_conversations', 'ai_messages', 'ai_settings', 'optimisation_history', 'optimisation_history_pending', 'optimisation_profiles', 'profile_tweaks',
      'restore_points', 'settings', 'system_info_cache', 'tweak_categories', 'tweaks',
    ]);
    assert.ok(backup.optimisation_history.length >= 3);
    assert.equal(backup.restore_points[0].name, 'Before gaming');

    // The profiles count is the user's own, as the Profiles page lists them:
    // the three rows kept for Quillbright's own use are not among them.
    assert.equal(backup.optimisation_profiles.length, 3);
    await page.getByTestId('db-count-optimisation_profiles').filter({ hasText: /^0Custom profiles$/ }).waitFor();
    await ctx.app.invoke('create_optimisation_profile', { name: 'Mine', description: '', tweakIds: ['game-dvr'] });
    await page.reload();
    await page.getByTestId('db-count-optimisation_profiles').filter({ hasText: /^1Custom profiles$/ }).waitFor();

    const history = await ctx.open('/optimisation-history');
    await history.page.getByTestId('history-row').first().waitFor();
    // Categories are named as the catalogue names them, never by their ids.
    const categories = await ctx.app.invoke('get_tweak_categories');
    const nameOf = new Map(categories.map((c) => [c.id, c.name]));
    const badges = history.page.getByTestId('category-badge');
    await badges.filter({ hasText: nameOf.get('windows_performance') }).first().waitFor();
    const shown = await badges.evaluateAll((list) => list.map((b) => [b.getAttribute('data-category'), b.textContent]));
    assert.ok(shown.length >= 3);
    for (const [id, text] of shown) assert.equal(text, nameOf.get(id), id);
    const options = await history.page.getByRole('combobox', { name: 'Category' }).locator('option').allTextContents();
    assert.deepEqual(options.slice(1).sort(), ['gaming', 'privacy', 'windows_performance'].map((id) => nameOf.get(id)).sort());
    await history.screenshot('optimisation-history');

    view.answerDialogs(false, true);
    const clear = page.getByRole('button', { name: 'Clear All History' });
    await clear.click();
    await page.waitForTimeout(300);
    assert.equal(view.sent('clear_optimisation_history').length, 0);
    await clear.click();
    await page.getByTestId('db-count-optimisation_history').filter({ hasText: /^0History records$/ }).waitFor();
    assert.deepEqual(await ctx.app.invoke('get_optimisation_history'), []);

    await history.page.getByRole('button', { name: 'Refresh' }).click();
    await history.page.getByText('No Records Found').waitFor();
    assert.equal(await history.page.getByTestId('history-row').count(), 0);
    await history.close();
    await view.close();
  });

  it('a refused change is a failed row: the Failed counter is real, and the page says what it records', async () => {
    const limited = await startApp({ prepare: ({ editSim }) => editSim('machine', (m) => ({ ...m, elevated: false })) });
    try {
      await assert.rejects(limited.invoke('apply_tweak', { tweakId: 'win32-priority-separation' }), /os error 5/);
      assert.equal((await limited.invoke('apply_tweak', { tweakId: 'game-dvr' })).success, true);
      const failed = (await limited.invoke('get_optimisation_history')).find((r) => r.tweak_id === 'win32-priority-separation');
      assert.deepEqual([failed.tweak_id, failed.success, failed.rolled_back], ['win32-priority-separation', 0, 0]);
      assert.match(failed.error_message, /os error 5/);

      const view = await openPage(limited, ctx.browser.context, '/optimisation-history');
      const { page } = view;
      await page.getByTestId('history-row').nth(1).waitFor();
      const counter = async (label) => (await page.getByTestId(`counter-${label}`).textContent()).replace(label, '');
      assert.deepEqual([await counter('Total Changes'), await counter('Successful'), await counter('Failed')], ['2', '1', '1']);
      const status = page.locator('[data-testid="history-row"][data-tweak="win32-priority-separation"] [data-testid="history-status"]');
      assert.equal(await status.textContent(), 'Failed');
      assert.equal(await status.getAttribute('title'), failed.error_message);
      // Other tools' changes are not claimed.
      assert.match(await page.getByTestId('transparency').textContent(), /not recorded in this history: DNS servers/);
      await screenshotsAtEverySize(view, 'optimisation-history');
      await view.close();
    } finally {
      await limited.stop();
    }
  });
});
