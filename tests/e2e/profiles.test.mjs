// The profiles page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openPage, startApp, screenshotFromTop, waitForNotice } from './harness.mjs';

let browser;
let app;
before(async () => {
  [browser, app] = await Promise.all([launchBrowser(), startApp()]);
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

describe('profiles page', () => {
  it('profiles: a created profile is stored, applies after OK with history rows, and "Export All" imports back', async () => {
    const view = await openPage(app, browser.context, '/profiles');
    const { page } = view;
    await page.getByRole('tab', { name: 'Create New' }).click();
    await page.getByPlaceholder('My Custom Profile').fill('Evening Games');
    await page.getByLabel('Game Mode').check();
    await page.getByLabel('Disable Network Throttling').check();
    await page.getByRole('button', { name: 'Create Profile' }).last().click();
    await waitForNotice(view, 'Profile Created');

    await view.navigate('Dashboard');
    await view.navigate('Profiles');
    await page.getByRole('article', { name: 'Evening Games' }).waitFor();
    await page.reload();
    const card = page.getByRole('article', { name: 'Evening Games' });
    await card.waitFor();

    const historyBefore = (await app.invoke('get_optimisation_history')).length;
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Apply Evening Games' }).click();
    await waitForNotice(view, 'Profile Applied');
    const rows = (await app.invoke('get_optimisation_history')).slice(0, 2).map((r) => r.tweak_id).sort();
    assert.deepEqual(rows, ['game-mode', 'network-throttling']);
    assert.equal((await app.invoke('get_optimisation_history')).length, historyBefore + 2);
    assert.equal(view.dialogs.at(-1).message, 'Apply "Evening Games" profile? This will enable 2 tweaks.');

    await page.getByRole('tab', { name: 'Import / Export' }).click();
    await page.getByRole('button', { name: 'Export All Custom Profiles' }).click();
    const exported = await page.getByLabel('Exported profile JSON').inputValue();
    assert.equal(JSON.parse(exported)[0].name, 'Evening Games');

    await page.getByRole('tab', { name: 'My Profiles' }).click();
    await card.getByRole('button', { name: 'Expand Evening Games' }).click();
    view.answerDialogs(true);
    await card.getByRole('button', { name: 'Delete' }).click();
    await card.waitFor({ state: 'detached' });
    assert.equal((await app.invoke('get_optimisation_profiles')).filter((p) => p.is_custom === 1).length, 0);

    await page.getByRole('tab', { name: 'Import / Export' }).click();
    await page.getByLabel('Profile JSON to import').fill(exported);
    await page.getByRole('button', { name: 'Import Profile' }).click();
    await waitForNotice(view, 'Profile Imported');
    const stored = (await app.invoke('get_optimisation_profiles')).filter((p) => p.is_custom === 1);
    assert.deepEqual(stored.map((p) => [p.name, p.tweak_ids]), [['Evening Games', '["game-mode","network-throttling"]']]);
    await page.getByRole('tab', { name: 'My Profiles' }).click();
    await page.getByRole('article', { name: 'Evening Games' }).waitFor();
    await screenshotFromTop(view, 'profiles');
    await view.close();
  });
});
