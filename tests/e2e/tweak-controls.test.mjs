// Every tweak control of every page, once, against the native program on a
// fresh simulated PC: each one sends only tweaks the catalogue has, shows
// only what the simulated registry then reads, and a double click sends one
// command.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appAndBrowser } from './harness.mjs';

let catalogue;
const ctx = appAndBrowser({
  browser: { reducedMotion: true },
  async setup(app) {
    catalogue = new Set((await app.invoke('get_available_tweaks')).map((t) => t.id));
  },
});

const tweakCommands = (view) => view.commands.filter((c) => c.cmd === 'apply_tweak' || c.cmd === 'restore_tweak');

// Waits until the page has sent at least `count` tweak commands and every
// control has its answer.
async function settled(view, count) {
  await view.page.waitForFunction(
    () => document.querySelectorAll('[data-tweak-row] [aria-busy="true"], [aria-busy="true"]').length === 0,
    undefined,
    { timeout: 20_000 },
  );
  const deadline = Date.now() + 20_000;
  while (tweakCommands(view).length < count && Date.now() < deadline) await view.page.waitForTimeout(50);
  // Time for a second command, were one sent.
  await view.page.waitForTimeout(300);
}

async function assertNoUnknownTweak(view) {
  for (const c of tweakCommands(view)) {
    assert.ok(catalogue.has(c.args.tweakId), `${c.cmd} sent ${c.args.tweakId}, which the catalogue does not have`);
  }
  const notices = await view.notifications();
  assert.deepEqual(
    notices.filter((n) => n.message.includes('Unknown tweak')),
    [],
    'a control answered "Unknown tweak"',
  );
}

// Double-clicks the one usable control of each tweak row shown, one row at
// a time, and checks what it sent and what the row shows afterwards against
// the registry.
async function clickEveryRow(view, where) {
  const ids = await view.page.locator('[data-tweak-row]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-tweak-row')));
  let clicked = 0;
  for (const id of [...new Set(ids)]) {
    const row = view.page.locator(`[data-tweak-row="${id}"]`).first();
    // The row's own control, not a button that only opens its details.
    const control = row.locator('button:not([disabled]):not([aria-expanded])');
    if ((await control.count()) === 0) {
      const state = await row.getAttribute('data-state');
      assert.ok(
        state === 'unavailable' || state === 'at-default' || state === 'apply' || state === 'restore',
        `${where}: row ${id} has no usable control and no reason (${state})`,
      );
      if (state === 'unavailable') assert.match(await row.innerText(), /Not available/, `${where}: ${id} does not say why`);
      continue;
    }
    const before = tweakCommands(view).length;
    await control.first().dblclick();
    await settled(view, before + 1);
    const sent = tweakCommands(view).slice(before);
    assert.equal(sent.length, 1, `${where}: a double click on ${id} sent ${sent.length} commands`);
    const status = await ctx.app.invoke('get_tweak_status', { tweakId: sent[0].args.tweakId });
    assert.equal(
      await row.getAttribute('data-applied'),
      String(status.isApplied),
      `${where}: ${id} shows applied=${await row.getAttribute('data-applied')} but the registry reads ${status.current}`,
    );
    clicked += 1;
  }
  return clicked;
}

// Clicks a button that runs several tweaks; every id it sends must exist,
// each once, and read as applied afterwards.
async function runOnce(view, name, where) {
  const before = tweakCommands(view).length;
  const button = view.page.getByRole('button', { name, exact: true });
  if (await button.isDisabled()) return 0;
  await button.dblclick();
  await settled(view, before + 1);
  const sent = tweakCommands(view).slice(before);
  const ids = sent.map((c) => c.args.tweakId);
  assert.equal(new Set(ids).size, ids.length, `${where}: "${name}" sent ${ids.join(', ')}: a double click ran it twice`);
  for (const c of sent) {
    const status = await ctx.app.invoke('get_tweak_status', { tweakId: c.args.tweakId });
    if (c.cmd === 'apply_tweak') assert.equal(status.isApplied, true, `${where}: "${name}" claims ${c.args.tweakId} applied; registry reads ${status.current}`);
  }
  return sent.length;
}

async function openTab(view, name) {
  await view.page.getByRole('tab', { name }).click();
  await view.page.waitForTimeout(300);
}

async function waitForRows(view) {
  await view.page.locator('[data-tweak-row]').first().waitFor({ timeout: 20_000 });
}

describe('every tweak control of every page', () => {
  it('PC tweaks', async () => {
    const view = await ctx.open('/pc-tweaks', { waitFor: '[data-tweak-row]' });
    assert.ok((await clickEveryRow(view, 'PC tweaks')) > 20);
    await assertNoUnknownTweak(view);
    await view.screenshot('tweak-controls-pc-tweaks');
    await view.close();
  });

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

  it('Network: the tweak switches', async () => {
    const view = await ctx.open('/network-optimiser');
    await openTab(view, 'TCP/IP Tweaks');
    await waitForRows(view);
    assert.ok((await clickEveryRow(view, 'Network')) >= 1);
    await view.screenshot('tweak-controls-network');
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
