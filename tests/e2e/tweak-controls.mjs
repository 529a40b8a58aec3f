// Every tweak control of a page, once, against the native program on a
// fresh simulated PC: each one sends only tweaks the catalogue has, shows
// only what the simulated registry then reads, and a double click sends one
// command. The pages are shared among a few test files, which run side by
// side, each on a machine of its own.
import assert from 'node:assert/strict';
import { appAndBrowser } from './harness.mjs';

export function tweakControls() {
  let catalogue;
  let names;
  const ctx = appAndBrowser({
    browser: { reducedMotion: true },
    async setup(app) {
      const list = await app.invoke('get_available_tweaks');
      catalogue = new Set(list.map((t) => t.id));
      names = new Map(list.map((t) => [t.id, t.name]));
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
      // A high-risk apply asks first, once however often it is clicked, and
      // names the tweak; the answer here is yes.
      const risky = (await row.getAttribute('data-risk')) === 'high' && (await row.getAttribute('data-applied')) === 'false';
      const asked = view.dialogs.length;
      if (risky) view.answerDialogs(true);
      await control.first().dblclick();
      await settled(view, before + 1);
      const sent = tweakCommands(view).slice(before);
      assert.equal(sent.length, 1, `${where}: a double click on ${id} sent ${sent.length} commands`);
      const questions = view.dialogs.slice(asked);
      assert.equal(questions.length, risky ? 1 : 0, `${where}: ${id} asked ${JSON.stringify(questions)}`);
      if (risky) {
        assert.equal(questions[0].title, 'Confirm Risky Tweak', where);
        const name = names.get(sent[0].args.tweakId);
        assert.ok(questions[0].message.startsWith(`${name}\n`), `${where}: the question does not name ${name}: ${questions[0].message}`);
      }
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

  return { ctx, tweakCommands, settled, assertNoUnknownTweak, clickEveryRow, runOnce, openTab, waitForRows };
}
