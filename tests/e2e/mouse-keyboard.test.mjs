// The mouse and keyboard page against the native program on one simulated PC: what the
// page sends, and what changed in the simulated registry and database.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { answered, appAndBrowser, HKCU, invokeWithTool, registryValue, screenshotFromTop, waitForNotice } from './harness.mjs';

const mouseValue = (app, name) => registryValue(app, HKCU, 'Control Panel\\Mouse', name);
const keyboardValue = (app, name) => registryValue(app, HKCU, 'Control Panel\\Keyboard', name);

const ctx = appAndBrowser();

const flags = (app, key) => registryValue(app, HKCU, `Control Panel\\Accessibility\\${key}`, 'Flags');
const tweakCommands = (view) => view.commands.filter((c) => c.cmd === 'apply_tweak' || c.cmd === 'restore_tweak');

describe('mouse and keyboard page', () => {
  it('mouse and keyboard: controls start from the registry, untouched saves write nothing, reset restores what another program changed and leaves Windows defaults alone', async () => {
    // Buttons swapped, trails on and a faster double-click, set outside the page.
    for (const id of ['mouse-swap-buttons', 'mouse-pointer-trails', 'mouse-double-click-speed']) {
      await ctx.app.invoke('apply_tweak', { tweakId: id });
    }
    const before = { swap: mouseValue(ctx.app, 'SwapMouseButtons'), trails: mouseValue(ctx.app, 'MouseTrails') };
    // Windows draws a trail only for a length of 2 to 16.
    assert.deepEqual(before, { swap: '1', trails: '7' });
    const historyBefore = (await ctx.app.invoke('get_optimisation_history')).length;
    const view = await ctx.open('/mouse-keyboard');
    const { page } = view;
    await page.getByRole('switch', { name: 'Swap Mouse Buttons', checked: true }).and(page.locator(':not([disabled])')).waitFor();
    await page.getByRole('switch', { name: 'Display Pointer Trails', checked: true }).waitFor();
    assert.equal(await page.getByTestId('value-Double-Click Speed').textContent(), '300ms');
    // A slider can only be one of two values: it is read-only and says so.
    assert.equal(await page.getByLabel('Double-Click Speed', { exact: true }).isDisabled(), true);
    assert.match(await page.getByTestId('note-Double-Click Speed').textContent(), /^Read-only: Quillbright can only set the recommended value \(300 ms\) or the Windows default \(500 ms\)$/);
    await page.getByRole('button', { name: 'Save Mouse Settings' }).click();
    assert.equal((await waitForNotice(view, 'Nothing Changed')).message, 'No mouse setting was changed here, so nothing was written');
    await view.clearNotices();
    await page.getByRole('tab', { name: 'Keyboard' }).click();
    await page.getByRole('button', { name: 'Save Keyboard Settings' }).click();
    assert.equal((await waitForNotice(view, 'Nothing Changed')).message, 'No keyboard setting was changed here, so nothing was written');
    assert.deepEqual({ swap: mouseValue(ctx.app, 'SwapMouseButtons'), trails: mouseValue(ctx.app, 'MouseTrails') }, before);
    assert.equal(flags(ctx.app, 'StickyKeys'), '510');
    assert.deepEqual(tweakCommands(view).map((c) => c.args.tweakId), [], 'saving untouched controls wrote something');
    assert.equal((await ctx.app.invoke('get_optimisation_history')).length, historyBefore, 'saving untouched controls added history rows');

    // Another program turns Sticky Keys on while the page is open, and
    // leaves the values Windows ships absent absent.
    assert.equal(invokeWithTool(ctx.app, 'apply_tweak', { tweakId: 'keyboard-sticky-keys' }).success, true);
    assert.equal(Number(flags(ctx.app, 'StickyKeys')) & 1, 1);
    const windowsOwn = { hide: mouseValue(ctx.app, 'MouseHideWhileTyping'), numLock: keyboardValue(ctx.app, 'InitialKeyboardIndicators') };
    assert.deepEqual(windowsOwn, { hide: 'NotSet', numLock: '2147483648' });

    // An edit not yet saved, then Reset and Cancel: the page stays as it
    // was, the edit included, and nothing is written.
    await page.getByRole('tab', { name: 'Mouse' }).click();
    await page.getByRole('switch', { name: 'Display Pointer Trails', checked: true }).click();
    await page.getByRole('switch', { name: 'Display Pointer Trails', checked: false }).waitFor();
    view.answerDialogs(false);
    await page.getByRole('button', { name: 'Reset to Defaults' }).click();
    await answered(view, 1);
    await page.waitForTimeout(300);
    assert.equal(await page.getByRole('switch', { name: 'Display Pointer Trails', checked: false }).count(), 1, 'Cancel threw the unsaved edit away');
    assert.equal(await page.getByRole('switch', { name: 'Swap Mouse Buttons', checked: true }).count(), 1);
    assert.deepEqual(tweakCommands(view), []);
    assert.equal(mouseValue(ctx.app, 'MouseTrails'), '7');
    await page.getByRole('tab', { name: 'Keyboard' }).click();

    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Reset to Defaults' }).click();
    await waitForNotice(view, 'Reset Complete');
    assert.equal(
      view.dialogs.at(-1).message,
      'Reset all mouse and keyboard settings to Windows defaults?\n\nThis restores: Double-Click Speed, Swap Mouse Buttons, Display Pointer Trails, Sticky Keys',
    );
    assert.deepEqual(
      tweakCommands(view).map((c) => `${c.cmd} ${c.args.tweakId}`),
      ['restore_tweak mouse-double-click-speed', 'restore_tweak mouse-swap-buttons', 'restore_tweak mouse-pointer-trails', 'restore_tweak keyboard-sticky-keys'],
    );
    assert.deepEqual(
      { swap: mouseValue(ctx.app, 'SwapMouseButtons'), trails: mouseValue(ctx.app, 'MouseTrails'), doubleClick: mouseValue(ctx.app, 'DoubleClickSpeed') },
      { swap: '0', trails: '0', doubleClick: '500' },
    );
    // Windows' own defaults: the three accessibility features off, and the
    // values it never writes still absent.
    assert.deepEqual([flags(ctx.app, 'Keyboard Response'), flags(ctx.app, 'StickyKeys'), flags(ctx.app, 'ToggleKeys')], ['126', '510', '62']);
    assert.deepEqual({ hide: mouseValue(ctx.app, 'MouseHideWhileTyping'), numLock: keyboardValue(ctx.app, 'InitialKeyboardIndicators') }, windowsOwn);

    // At the defaults a reset has nothing to ask about or write.
    await view.clearNotices();
    const sentBefore = tweakCommands(view).length;
    await page.getByRole('button', { name: 'Reset to Defaults' }).click();
    assert.equal((await waitForNotice(view, 'Reset Complete')).message, 'Mouse and keyboard settings already are at Windows defaults');
    assert.equal(tweakCommands(view).length, sentBefore);
    assert.equal(view.dialogs.length, 2);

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
