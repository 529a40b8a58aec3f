// Every tweak control of PC Tweaks, Power, Advanced and Network: see tweak-controls.mjs.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { tweakControls } from './tweak-controls.mjs';

const { ctx, assertNoUnknownTweak, clickEveryRow, openTab, waitForRows } = tweakControls();

describe('every tweak control of the tweak pages', () => {
  it('PC tweaks', async () => {
    const view = await ctx.open('/pc-tweaks', { waitFor: '[data-tweak-row]' });
    assert.ok((await clickEveryRow(view, 'PC tweaks')) > 20);
    await assertNoUnknownTweak(view);
    await view.screenshot('tweak-controls-pc-tweaks');
    await view.close();
  });

  it('Power: the advanced settings', async () => {
    const view = await ctx.open('/power-management');
    await openTab(view, 'Advanced Settings');
    await waitForRows(view);
    await clickEveryRow(view, 'Power advanced');
    await view.screenshot('tweak-controls-power');
    await assertNoUnknownTweak(view);
    await view.close();
  });

  it('Advanced tweaks, the risky ones included', async () => {
    const view = await ctx.open('/advanced-tweaks', { waitFor: '[data-tweak-row]' });
    await view.page.getByRole('checkbox', { name: 'Show high risk' }).check();
    const clicked = await clickEveryRow(view, 'Advanced');
    // The three entries that write a catalogue tweak's value work.
    assert.ok(clicked >= 3, `only ${clicked} advanced tweaks could be used`);
    assert.equal(await view.page.getByRole('dialog').count(), 0);
    await view.screenshot('tweak-controls-advanced');
    await assertNoUnknownTweak(view);
    await view.close();
  });

  it('Network: the tweak switches', async () => {
    const view = await ctx.open('/network-optimiser');
    await openTab(view, 'TCP/IP Tweaks');
    await waitForRows(view);
    assert.ok((await clickEveryRow(view, 'Network')) >= 1);
    await view.screenshot('tweak-controls-network');
    await assertNoUnknownTweak(view);
    await view.close();
  });
});
