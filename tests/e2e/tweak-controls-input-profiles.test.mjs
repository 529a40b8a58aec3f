// Every tweak control of Privacy, Mouse & Keyboard and Profiles: see tweak-controls.mjs.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { tweakControls } from './tweak-controls.mjs';

const { ctx, tweakCommands, settled, assertNoUnknownTweak, clickEveryRow, runOnce, openTab, waitForRows } = tweakControls();

describe('every tweak control of the privacy, input and profile pages', () => {
  it('Privacy', async () => {
    const view = await ctx.open('/privacy', { waitFor: '[data-tweak-row]' });
    assert.ok((await clickEveryRow(view, 'Privacy')) >= 3);
    await view.screenshot('tweak-controls-privacy');
    await assertNoUnknownTweak(view);
    await view.close();
  });

  it('Privacy: the quick actions, each once', async () => {
    const view = await ctx.open('/privacy', { waitFor: '[data-tweak-row]' });
    const labels = await view.page.locator('[data-quick-action]').evaluateAll((b) => b.map((x) => x.getAttribute('data-quick-action')));
    // Two rounds: an action done can make another one possible again.
    const acted = new Set();
    for (let round = 0; round < 2; round += 1) {
      for (const label of labels) {
        if (acted.has(label)) continue;
        const button = view.page.locator(`[data-quick-action="${label}"]`);
        if (await button.isDisabled()) {
          // A quick action that cannot act says why.
          assert.ok(await button.getAttribute('title'), `Privacy: "${label}" is disabled without a reason`);
          continue;
        }
        const before = tweakCommands(view).length;
        await button.dblclick();
        await settled(view, before + 1);
        const sent = tweakCommands(view).slice(before);
        const ids = sent.map((c) => c.args.tweakId);
        assert.ok(ids.length > 0, `Privacy: "${label}" was enabled and sent nothing`);
        assert.equal(new Set(ids).size, ids.length, `Privacy: "${label}" sent ${ids.join(', ')}: a double click ran it twice`);
        for (const c of sent) {
          const status = await ctx.app.invoke('get_tweak_status', { tweakId: c.args.tweakId });
          assert.equal(status.isApplied, c.cmd === 'apply_tweak', `Privacy: "${label}" claims ${c.args.tweakId} changed; registry reads ${status.current}`);
        }
        acted.add(label);
      }
    }
    assert.ok(acted.size >= 2, `only ${[...acted].join(', ')} could act`);
    await assertNoUnknownTweak(view);
    await view.close();
  });

  it('Mouse & keyboard: the sliders\' tweak buttons and every switch through Save', async () => {
    const view = await ctx.open('/mouse-keyboard', { waitFor: '[data-tweak-row]' });
    await clickEveryRow(view, 'Mouse');
    await view.page.getByRole('tab', { name: 'Keyboard' }).click();
    await waitForRows(view);
    await clickEveryRow(view, 'Keyboard');
    // Each switch turned once and saved: one command for it, and the
    // registry then holds what the switch shows.
    const switches = [
      ['Mouse', 'Save Mouse Settings', ['Enhance Pointer Precision', 'Swap Mouse Buttons', 'Display Pointer Trails']],
      ['Keyboard', 'Save Keyboard Settings', ['Filter Keys', 'Sticky Keys', 'Toggle Keys', 'Num Lock On Startup']],
    ];
    for (const [tab, save, names] of switches) {
      await openTab(view, tab);
      for (const name of names) {
        const sw = view.page.getByRole('switch', { name, exact: true });
        await view.page.getByRole('switch', { name, exact: true }).and(view.page.locator(':not([disabled])')).waitFor();
        const was = (await sw.getAttribute('aria-checked')) === 'true';
        const before = tweakCommands(view).length;
        await sw.click();
        await view.page.getByRole('button', { name: save }).dblclick();
        await settled(view, before + 1);
        await view.page.getByRole('switch', { name, exact: true, checked: !was }).and(view.page.locator(':not([disabled])')).waitFor();
        const sent = tweakCommands(view).slice(before);
        assert.equal(sent.length, 1, `Mouse & keyboard: ${name} saved with ${sent.length} commands`);
        const status = await ctx.app.invoke('get_tweak_status', { tweakId: sent[0].args.tweakId });
        assert.equal(status.isApplied, sent[0].cmd === 'apply_tweak', `Mouse & keyboard: ${name} shows a change the registry (${status.current}) does not`);
      }
    }
    await view.screenshot('tweak-controls-mouse-keyboard');
    await assertNoUnknownTweak(view);
    await view.close();
  });

  it('Profiles: every built-in profile, once each', async () => {
    const view = await ctx.open('/profiles', { waitFor: '[aria-label="Profiles"]' });
    for (const name of ['Competitive Gaming', 'Balanced Gaming', 'Quality / Visuals', 'Maximum Performance', 'Balanced Daily', 'Battery Saver']) {
      view.answerDialogs(true);
      await runOnce(view, `Apply ${name}`, 'Profiles');
    }
    await view.screenshot('tweak-controls-profiles');
    await assertNoUnknownTweak(view);
    await view.close();
  });
});
