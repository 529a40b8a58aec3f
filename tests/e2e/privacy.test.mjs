// The privacy page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appAndBrowser, HKCU, registryValue, screenshotFromTop } from './harness.mjs';

const ctx = appAndBrowser();

describe('privacy page', () => {
  it('privacy: a switch shows the registry state; on writes the private value and off restores the default', async () => {
    const advertising = () => registryValue(ctx.app, HKCU, 'Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo', 'Enabled');
    await ctx.app.invoke('apply_tweak', { tweakId: 'advertising-id' });
    assert.equal(advertising(), '0');
    const view = await ctx.open('/privacy');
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
