// The Windows debloat page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appAndBrowser, screenshotFromTop } from './harness.mjs';

const ctx = appAndBrowser();

describe('debloat page', () => {
  it('debloat: "Select All Visible" ticks nothing unsafe; a removal the native side cannot do is not offered', async () => {
    const view = await ctx.open('/windows-debloat');
    const { page } = view;
    await page.getByLabel('Select Maps').check();
    await page.getByLabel('Risk').selectOption('high');
    assert.equal(await page.getByLabel('Select All Visible').isDisabled(), true);
    for (const id of ['edge', 'store']) assert.equal(await page.getByTestId(`app-${id}`).getAttribute('data-selected'), 'false');
    await page.getByLabel('Risk').selectOption('all');
    await page.getByLabel('Search apps').fill('xbox');
    await page.getByLabel('Select All Visible').check();
    await page.getByTestId('selection-summary').filter({ hasText: '5 selected • ~250 MB' }).waitFor();
    await page.getByLabel('Search apps').fill('');

    const pointsBefore = (await ctx.app.invoke('export_database')).restore_points.length;
    const remove = page.getByRole('button', { name: 'Remove Selected' });
    assert.equal(await remove.isDisabled(), true);
    await page.getByTestId('remove-why').getByText('Removal is not available: this version of Quillbright removes no app packages.').waitFor();
    await remove.click({ force: true });
    await page.waitForTimeout(300);
    const order = view.commands.map((c) => c.cmd).filter((c) => c === 'create_restore_point' || c === 'apply_tweak');
    assert.deepEqual(order, []);
    assert.equal(view.dialogs.length, 0);
    assert.equal((await ctx.app.invoke('export_database')).restore_points.length, pointsBefore);
    await screenshotFromTop(view, 'windows-debloat');

    // A preset ticks what its card counts and says so; still nothing is removed.
    await page.getByRole('tab', { name: 'Quick Presets' }).click();
    const card = page.getByRole('region', { name: 'Gaming Optimized' });
    const counted = Number.parseInt(await card.getByTestId('preset-count-gaming').textContent(), 10);
    await card.getByRole('button', { name: 'Apply Preset' }).click();
    await page.getByTestId('selection-summary').filter({ hasText: `${counted} selected` }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Remove Selected' }).isDisabled(), true);
    const notices = await view.notifications();
    assert.ok(notices.some((n) => n.title === 'Preset Selected' && n.message.startsWith(`Gaming Optimized: ${counted} apps selected`)), JSON.stringify(notices));
    assert.equal((await ctx.app.invoke('export_database')).restore_points.length, pointsBefore);
    await view.close();
  });

});
