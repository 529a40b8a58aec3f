// The profiles, Windows debloat, privacy and mouse and keyboard pages
// against the native program on one simulated PC: what each page sends,
// and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openPage, startApp } from './harness.mjs';

// One registry value of the simulated PC as text ("NotSet" when absent),
// read from the machine's own file rather than through a command.
function registryValue(app, hive, path, name) {
  let node = app.readSim('registry')[hive];
  for (const part of path.split('\\')) {
    const keys = node?.keys ?? {};
    const key = Object.keys(keys).find((k) => k.toLowerCase() === part.toLowerCase());
    node = key === undefined ? undefined : keys[key];
  }
  const entry = node?.values?.find((v) => v.name.toLowerCase() === name.toLowerCase());
  if (!entry) return 'NotSet';
  const bytes = Buffer.from(entry.hex, 'hex');
  if (entry.type === 4) return String(bytes.readUInt32LE(0));
  return bytes.toString('utf16le').replace(/\0+$/, '');
}

const HKCU = 'HKEY_CURRENT_USER';
const mouseValue = (app, name) => registryValue(app, HKCU, 'Control Panel\\Mouse', name);

const PAGE_TWEAKS = [
  'mouse-sensitivity', 'mouse-acceleration', 'mouse-double-click-speed', 'mouse-scroll-lines', 'mouse-swap-buttons',
  'mouse-pointer-trails', 'mouse-hide-while-typing', 'keyboard-repeat-delay', 'keyboard-repeat-rate',
  'keyboard-filter-keys', 'keyboard-sticky-keys', 'keyboard-toggle-keys', 'keyboard-numlock-startup',
];

// Fixed bars stay where the page was scrolled to in a full-page shot.
async function screenshotFromTop(view, name) {
  await view.page.evaluate(() => window.scrollTo(0, 0));
  await view.screenshot(name);
}

async function waitForNotice(view, title) {
  for (let i = 0; i < 100; i += 1) {
    const found = (await view.notifications()).find((n) => n.title === title);
    if (found) return found;
    await view.page.waitForTimeout(100);
  }
  assert.fail(`no notice "${title}"`);
}

let browser;
let app;
before(async () => {
  [browser, app] = await Promise.all([launchBrowser(), startApp()]);
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

describe('profiles, debloat, privacy, mouse and keyboard pages', () => {
  it('mouse and keyboard: controls start from the registry, untouched saves keep it, reset restores every value of the page', async () => {
    // Buttons swapped, trails on and a faster double-click, set outside the page.
    for (const id of ['mouse-swap-buttons', 'mouse-pointer-trails', 'mouse-double-click-speed']) {
      await app.invoke('apply_tweak', { tweakId: id });
    }
    const before = { swap: mouseValue(app, 'SwapMouseButtons'), trails: mouseValue(app, 'MouseTrails') };
    assert.deepEqual(before, { swap: '1', trails: '1' });
    const view = await openPage(app, browser.context, '/mouse-keyboard');
    const { page } = view;
    await page.getByRole('switch', { name: 'Swap Mouse Buttons', checked: true }).and(page.locator(':not([disabled])')).waitFor();
    assert.equal(await page.getByTestId('value-Double-Click Speed').textContent(), '300ms');
    await page.getByRole('button', { name: 'Save Mouse Settings' }).click();
    await waitForNotice(view, 'Mouse Settings Saved');
    await page.getByRole('tab', { name: 'Keyboard' }).click();
    await page.getByRole('button', { name: 'Save Keyboard Settings' }).click();
    await waitForNotice(view, 'Keyboard Settings Saved');
    assert.deepEqual({ swap: mouseValue(app, 'SwapMouseButtons'), trails: mouseValue(app, 'MouseTrails') }, before);
    assert.equal(registryValue(app, HKCU, 'Control Panel\\Accessibility\\StickyKeys', 'Flags'), '510');
    const sent = view.commands.filter((c) => c.cmd === 'apply_tweak' || c.cmd === 'restore_tweak').map((c) => c.args.tweakId);
    assert.ok(!sent.includes('keyboard-sticky-keys') && !sent.includes('mouse-hide-while-typing'), sent.join());

    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Reset to Defaults' }).click();
    await waitForNotice(view, 'Reset Complete');
    for (const id of PAGE_TWEAKS) {
      const status = await app.invoke('get_tweak_status', { tweakId: id });
      assert.equal(status.current, status.original, id);
    }
    assert.deepEqual({ swap: mouseValue(app, 'SwapMouseButtons'), trails: mouseValue(app, 'MouseTrails') }, { swap: '0', trails: '0' });
    await page.getByRole('tab', { name: 'Mouse' }).click();
    await page.getByRole('switch', { name: 'Swap Mouse Buttons', checked: false }).waitFor();
    await screenshotFromTop(view, 'mouse-keyboard');
    await view.close();
  });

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

  it('debloat: "Select All Visible" ticks nothing unsafe; a removal the native side cannot do is not offered', async () => {
    const view = await openPage(app, browser.context, '/windows-debloat');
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

    const pointsBefore = (await app.invoke('export_database')).restore_points.length;
    const remove = page.getByRole('button', { name: 'Remove Selected' });
    assert.equal(await remove.isDisabled(), true);
    await page.getByTestId('remove-why').getByText('This version of Quillbright cannot change this setting.').waitFor();
    await remove.click({ force: true });
    await page.waitForTimeout(300);
    const order = view.commands.map((c) => c.cmd).filter((c) => c === 'create_restore_point' || c === 'apply_tweak');
    assert.deepEqual(order, []);
    assert.equal(view.dialogs.length, 0);
    assert.equal((await app.invoke('export_database')).restore_points.length, pointsBefore);
    await screenshotFromTop(view, 'windows-debloat');
    await view.close();
  });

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
