// The mouse and keyboard page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openPage, startApp, registryValue, screenshotFromTop, waitForNotice, HKCU } from './harness.mjs';

const mouseValue = (app, name) => registryValue(app, HKCU, 'Control Panel\\Mouse', name);

const PAGE_TWEAKS = [
  'mouse-sensitivity', 'mouse-acceleration', 'mouse-double-click-speed', 'mouse-scroll-lines', 'mouse-swap-buttons',
  'mouse-pointer-trails', 'mouse-hide-while-typing', 'keyboard-repeat-delay', 'keyboard-repeat-rate',
  'keyboard-filter-keys', 'keyboard-sticky-keys', 'keyboard-toggle-keys', 'keyboard-numlock-startup',
];

let browser;
let app;
before(async () => {
  [browser, app] = await Promise.all([launchBrowser(), startApp()]);
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

describe('mouse and keyboard page', () => {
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

});
