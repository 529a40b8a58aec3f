// The privacy page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openPage, startApp, registryValue, screenshotFromTop, HKCU } from './harness.mjs';

let browser;
let app;
before(async () => {
  [browser, app] = await Promise.all([launchBrowser(), startApp()]);
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

describe('privacy page', () => {
  it('privacy: a switch shows the registry state; on writes the private value and off restores the default', async () => {
    const advertising = () => registryValue(app, HKCU, 'Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo', 'Enabled');
    await app.invoke('apply_tweak', { tweakId: 'advertising-id' });
    assert.equal(advertising(), '0');
    const view = await openPage(app, browser.context, '/privacy');
    const { page } = view;
    const row = page.getByTestId('tweak-row-advertising-id').first();
    const sw = row.getByRole('switch');
    await row.and(page.locator('[data-applied="true"]')).waitFor();
    await sw.click();
    await row.and(page.locator('[data-applied="false"]')).waitFor();
    assert.equal(advertising(), '1');
    assert.deepEqual(view.sent('restore_tweak').map((c) => c.args.tweakId), ['advertising-id']);
    await sw.click();
    await row.and(page.locator('[data-applied="true"]')).waitFor();
    assert.equal(advertising(), '0');
    // A setting the native side does not know is shown as such.
    await page.getByTestId('tweak-row-sync-settings').first().getByText('Not available').waitFor();
    await screenshotFromTop(view, 'privacy');
    await view.close();
  });

});
