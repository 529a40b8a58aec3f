// The mouse and keyboard page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appAndBrowser, HKCU, registryValue, screenshotFromTop, waitForNotice } from './harness.mjs';

const mouseValue = (app, name) => registryValue(app, HKCU, 'Control Panel\\Mouse', name);

const PAGE_TWEAKS = [
  'mouse-sensitivity', 'mouse-acceleration', 'mouse-double-click-speed', 'mouse-scroll-lines', 'mouse-swap-buttons',
  'mouse-pointer-trails', 'mouse-hide-while-typing', 'keyboard-repeat-delay', 'keyboard-repeat-rate',
  'keyboard-filter-keys', 'keyboard-sticky-keys', 'keyboard-toggle-keys', 'keyboard-numlock-startup',
];

const ctx = appAndBrowser();

const flags = (app, key) => registryValue(app, HKCU, `Control Panel\\Accessibility\\${key}`, 'Flags');
const tweakCommands = (view) => view.commands.filter((c) => c.cmd === 'apply_tweak' || c.cmd === 'restore_tweak');

describe('mouse and keyboard page', () => {
  it('mouse and keyboard: controls start from the registry, untouched saves write nothing, reset restores every value of the page', async () => {
    // Buttons swapped, trails on and a faster double-click, set outside the page.
    for (const id of ['mouse-swap-buttons', 'mouse-pointer-trails', 'mouse-double-click-speed']) {
      await ctx.app.invoke('apply_tweak', { tweakId: id });
    }
    const before = { swap: mouseValue(ctx.app, 'SwapMouseButtons'), trails: mouseValue(ctx.app, 'MouseTrails') };
    assert.deepEqual(before, { swap: '1', trails: '1' });
    const historyBefore = (await ctx.app.invoke('get_optimisation_history')).length;
    const view = await ctx.open('/mouse-keyboard');
    const { page } = view;
    await page.getByRole('switch', { name: 'Swap Mouse Buttons', checked: true }).and(page.locator(':not([disabled])')).waitFor();
    assert.equal(await page.getByTestId('value-Double-Click Speed').textContent(), '300ms');
    // A slider can only be one of two values: it is read-only and says so.
    assert.equal(await page.getByLabel('Double-Click Speed', { exact: true }).isDisabled(), true);
    assert.match(await page.getByTestId('note-Double-Click Speed').textContent(), /^Read-only: Quillbright can only set the recommended value \(300 ms\) or the Windows default \(500 ms\)$/);
    await page.getByRole('button', { name: 'Save Mouse Settings' }).click();
    await waitForNotice(view, 'Mouse Settings Saved');
    await page.getByRole('tab', { name: 'Keyboard' }).click();
    await page.getByRole('button', { name: 'Save Keyboard Settings' }).click();
    await waitForNotice(view, 'Keyboard Settings Saved');
    assert.deepEqual({ swap: mouseValue(ctx.app, 'SwapMouseButtons'), trails: mouseValue(ctx.app, 'MouseTrails') }, before);
    assert.equal(flags(ctx.app, 'StickyKeys'), '510');
    assert.deepEqual(tweakCommands(view).map((c) => c.args.tweakId), [], 'saving untouched controls wrote something');
    assert.equal((await ctx.app.invoke('get_optimisation_history')).length, historyBefore, 'saving untouched controls added history rows');

    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Reset to Defaults' }).click();
    await waitForNotice(view, 'Reset Complete');
    for (const id of PAGE_TWEAKS) {
      const status = await ctx.app.invoke('get_tweak_status', { tweakId: id });
      assert.equal(status.current, status.original, id);
    }
    assert.deepEqual({ swap: mouseValue(ctx.app, 'SwapMouseButtons'), trails: mouseValue(ctx.app, 'MouseTrails') }, { swap: '0', trails: '0' });
    // Windows' own defaults: the three accessibility features stay off.
    assert.deepEqual([flags(ctx.app, 'Keyboard Response'), flags(ctx.app, 'StickyKeys'), flags(ctx.app, 'ToggleKeys')], ['126', '510', '62']);
    await page.getByRole('tab', { name: 'Mouse' }).click();
    await page.getByRole('switch', { name: 'Swap Mouse Buttons', checked: false }).waitFor();
    await screenshotFromTop(view, 'mouse-keyboard');
    await view.close();
  });

  it('mouse and keyboard: Filter, Sticky and Toggle Keys switched on and off again end with the feature off', async () => {
    const view = await ctx.open('/mouse-keyboard');
    const { page } = view;
    await page.getByRole('tab', { name: 'Keyboard' }).click();
    const cases = [
      ['Filter Keys', 'Keyboard Response', '126'],
      ['Sticky Keys', 'StickyKeys', '510'],
      ['Toggle Keys', 'ToggleKeys', '62'],
    ];
    for (const [label, key, windowsDefault] of cases) {
      const sw = page.getByRole('switch', { name: label });
      await page.getByRole('switch', { name: label, checked: false }).and(page.locator(':not([disabled])')).waitFor();
      for (const on of [true, false]) {
        await sw.click();
        await page.getByRole('button', { name: 'Save Keyboard Settings' }).click();
        await page.getByRole('switch', { name: label, checked: on }).and(page.locator(':not([disabled])')).waitFor();
        await page.getByRole('button', { name: 'Save Keyboard Settings', disabled: false }).waitFor();
        const value = flags(ctx.app, key);
        assert.equal(Number(value) & 1, on ? 1 : 0, `${label} ${on ? 'on' : 'off'} wrote ${value}`);
        if (!on) assert.equal(value, windowsDefault, label);
      }
    }
    await view.close();
  });
});
