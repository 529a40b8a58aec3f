// Every tweak control of Gaming and Performance: see tweak-controls.mjs.
import { describe, it } from 'node:test';
import { tweakControls } from './tweak-controls.mjs';

const { ctx, assertNoUnknownTweak, clickEveryRow, runOnce, openTab, waitForRows } = tweakControls();

describe('every tweak control of the gaming and performance pages', () => {
  it('Gaming: the Game Mode switch, the tweak list, one-click and the profiles', async () => {
    const view = await ctx.open('/gaming-optimisation', { waitFor: '[data-tweak-row]' });
    await clickEveryRow(view, 'Gaming overview');
    await runOnce(view, 'One-Click Gaming Mode', 'Gaming');
    await openTab(view, 'Gaming Tweaks');
    await waitForRows(view);
    await clickEveryRow(view, 'Gaming tweaks');
    await view.screenshot('tweak-controls-gaming');
    await openTab(view, 'Profiles');
    for (const name of ['Competitive', 'Balanced Gaming', 'Quality']) await runOnce(view, `Apply Profile ${name}`, 'Gaming profiles');
    await assertNoUnknownTweak(view);
    await view.close();
  });

  it('Performance: the profiles and the tweak list', async () => {
    const view = await ctx.open('/performance');
    await openTab(view, 'Profiles');
    for (const name of ['Maximum Performance', 'Balanced', 'Power Saver', 'Competitive Gaming']) {
      await runOnce(view, `Apply Profile ${name}`, 'Performance profiles');
    }
    await openTab(view, 'Individual Tweaks');
    await waitForRows(view);
    await clickEveryRow(view, 'Performance tweaks');
    await view.screenshot('tweak-controls-performance');
    await assertNoUnknownTweak(view);
    await view.close();
  });
});
