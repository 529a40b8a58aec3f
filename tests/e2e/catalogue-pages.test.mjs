// The pages that show tweaks of the catalogue, against the native program:
// what each row says comes from the live catalogue, rights are asked only
// where an entry needs them, and a failed catalogue read says so.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appAndBrowser, changedRegistryValues, HKCU, openPage, registryValue, startApp, waitForNotice } from './harness.mjs';

const ctx = appAndBrowser({ browser: { reducedMotion: true } });
const HKLM = 'HKEY_LOCAL_MACHINE';

// The registry value behind a catalogue entry, as the simulated machine's
// own file holds it.
function valueOf(app, tweak) {
  const [hive, ...rest] = tweak.registry_path.split('\\');
  return registryValue(app, hive === 'HKLM' ? HKLM : HKCU, rest.join('\\'), tweak.registry_value_name);
}

// Opens another route in the same tab: what the tab fails stays failed.
async function go(view, app, route) {
  await view.page.goto(app.routeUrl(route));
  await view.page.getByTestId('topbar').waitFor();
}

// The key changedRegistryValues gives the value behind a catalogue entry.
function keyOf(tweak) {
  const [hive, ...rest] = tweak.registry_path.split('\\');
  return [hive === 'HKLM' ? HKLM : HKCU, ...rest, tweak.registry_value_name].join('\\').toLowerCase();
}

async function catalogueById(app) {
  return new Map((await app.invoke('get_available_tweaks')).map((t) => [t.id, t]));
}

describe("rows show the catalogue's facts", () => {
  it('names, risk, restart and rights of every catalogue row are the live catalogue\'s', async () => {
    const catalogue = await catalogueById(ctx.app);
    const view = await ctx.open('/advanced-tweaks');
    const { page } = view;
    // Page entries that write a catalogue tweak, by the tweak they write.
    for (const [pageId, tweakId] of [
      ['win32-priority-separation', 'win32-priority-separation'],
      ['system-responsive', 'system-profile-gaming'],
      ['network-throttling-index', 'network-throttling'],
      ['large-system-cache', 'large-system-cache'],
    ]) {
      const tweak = catalogue.get(tweakId);
      const card = page.getByTestId(`advanced-${pageId}`);
      await card.waitFor();
      const text = await card.textContent();
      assert.ok(text.includes(tweak.name), `${pageId}: ${text}`);
      assert.ok(text.includes(`${tweak.risk_rating} risk`), `${pageId}: ${text}`);
      assert.equal(await card.getByText('Restart', { exact: true }).count(), tweak.requires_restart ? 1 : 0, pageId);
      await page.getByRole('button', { name: `${tweak.name} details` }).click();
      const details = page.getByTestId(`advanced-details-${pageId}`);
      assert.equal(await details.getByTestId('requirements').textContent(), `${tweak.requires_admin ? 'Administrator, ' : ''}${tweak.requires_restart ? 'system restart' : 'no restart'}`);
      assert.equal(await details.getByTestId('registry-change').textContent(),
        `${tweak.registry_value_name} (${tweak.registry_type}) → ${tweak.recommended_value}, Windows default ${tweak.original_value === 'NotSet' ? 'not set' : tweak.original_value}`);
    }

    for (const [route, tab, ids] of [
      ['/gaming-optimisation', 'Gaming Tweaks', ['game-mode', 'game-dvr', 'network-throttling']],
      ['/performance', 'Individual Tweaks', ['network-throttling']],
    ]) {
      await go(view, ctx.app, route);
      await page.getByRole('tab', { name: tab }).click();
      for (const id of ids) {
        const tweak = catalogue.get(id);
        const row = page.getByTestId(`tweak-row-${id}`);
        await row.waitFor();
        const text = await row.textContent();
        assert.ok(text.includes(tweak.name), `${route} ${id}: ${text}`);
        assert.equal(/Admin/.test(text), tweak.requires_admin, `${route} ${id}: ${text}`);
        assert.equal(await row.getByText('Restart', { exact: true }).count(), tweak.requires_restart ? 1 : 0, `${route} ${id}`);
      }
    }
    await go(view, ctx.app, '/network-optimiser');
    await page.getByRole('tab', { name: 'TCP/IP Tweaks' }).click();
    const tcp = page.getByTestId('network-tweak-tcp-autotuning');
    const tuning = catalogue.get('tcp-autotuning');
    const text = await tcp.textContent();
    assert.ok(text.includes(tuning.name) && text.includes(`${tuning.risk_rating} risk`), text);
    assert.equal(await tcp.getByText('Restart', { exact: true }).count(), tuning.requires_restart ? 1 : 0);
    await view.close();
  });
});

describe('a failed catalogue read', () => {
  it('says so where the rows would be on every page that reads the catalogue, and Retry reads again', async () => {
    const view = await ctx.open('/pc-tweaks', { waitFor: '[data-tweak-row]' });
    const { page } = view;
    view.failCommand('get_available_tweaks', 'registry unavailable');
    for (const [label, tab] of [
      ['/advanced-tweaks'],
      ['/gaming-optimisation', 'Gaming Tweaks'],
      ['/gaming-optimisation', 'Profiles'],
      ['/performance', 'Individual Tweaks'],
      ['/privacy'],
      ['/network-optimiser', 'TCP/IP Tweaks'],
      ['/mouse-keyboard'],
      ['/profiles'],
      ['/pc-tweaks'],
    ]) {
      await go(view, ctx.app, label);
      if (tab) await page.getByRole('tab', { name: tab }).click();
      const failure = page.getByTestId('catalogue-failure');
      await failure.first().waitFor();
      assert.match(await failure.first().textContent(), /Tweaks could not be read.*registry unavailable/s, `${label} ${tab ?? ''}`);
      assert.equal(await page.getByText(/cannot change this setting/).count(), 0, `${label} ${tab ?? ''}`);
      assert.equal(await page.getByText(/No tweaks available/).count(), 0, `${label} ${tab ?? ''}`);
    }
    await view.screenshot('pc-tweaks-catalogue-failure');
    view.restoreCommand('get_available_tweaks');
    await page.getByTestId('catalogue-failure').getByRole('button', { name: 'Retry' }).click();
    await page.locator('[data-tweak-row]').first().waitFor();
    assert.equal(await page.getByTestId('catalogue-failure').count(), 0);
    await view.close();
  });
});

describe('without administrator rights', () => {
  it('applies what needs no rights: a profile of user tweaks, all recommended privacy settings, a debloat preset', async () => {
    const app = await startApp({
      prepare: ({ editSim }) => {
        editSim('machine', (m) => ({ ...m, elevated: false }));
        // Game Mode off, so that turning it on changes the machine.
        editSim('registry', (reg) => {
          let node = reg[HKCU];
          for (const part of ['Software', 'Microsoft', 'GameBar']) {
            node.keys ??= {};
            const found = Object.keys(node.keys).find((k) => k.toLowerCase() === part.toLowerCase());
            node = node.keys[found ?? part] ??= { keys: {}, values: [] };
          }
          node.values = (node.values ?? []).filter((v) => v.name !== 'AutoGameModeEnabled');
          node.values.push({ name: 'AutoGameModeEnabled', type: 4, hex: '00000000' });
        });
      },
    });
    try {
      const catalogue = await catalogueById(app);
      await app.invoke('create_optimisation_profile', {
        name: 'Desk',
        description: 'Snappier menus',
        tweakIds: ['menu-show-delay', 'gamebar-tips', 'win32-priority-separation'],
      });
      const view = await openPage(app, ctx.browser.context, '/profiles');
      const { page } = view;
      await page.getByTestId('privilege-chip').filter({ hasText: 'Limited' }).waitFor();
      const apply = page.getByRole('button', { name: 'Apply Desk' });
      await page.waitForFunction(() => document.querySelector('[aria-label="Apply Desk"]')?.textContent?.includes('Apply'));
      assert.equal(await apply.isDisabled(), false);
      const registryBefore = app.readSim('registry');
      const historyBefore = (await app.invoke('get_optimisation_history')).length;
      view.answerDialogs(true);
      await apply.click();
      // The notice counts what was left out for rights, as the question did.
      assert.deepEqual(await waitForNotice(view, 'Profile Applied'), {
        type: 'info',
        title: 'Profile Applied',
        message: 'Desk: Applied 2 of 3 tweaks; 1 left out (need administrator rights).',
      });
      // Only the two user values moved, each with its history row.
      assert.deepEqual(
        changedRegistryValues(registryBefore, app.readSim('registry')),
        ['menu-show-delay', 'gamebar-tips'].map((id) => keyOf(catalogue.get(id))).sort(),
      );
      assert.equal((await app.invoke('get_optimisation_history')).length, historyBefore + 2);
      assert.match(view.dialogs[0].message, /enable 2 tweaks\. 1 more need administrator rights and are left out\./);
      assert.equal(valueOf(app, catalogue.get('menu-show-delay')), '0');
      assert.equal(valueOf(app, catalogue.get('gamebar-tips')), '0');
      assert.equal(valueOf(app, catalogue.get('win32-priority-separation')), '2');
      assert.deepEqual(
        view.sent('apply_tweak').map((c) => c.args.tweakId),
        ['menu-show-delay', 'gamebar-tips'],
      );

      // Privacy: the header's button runs the user's own settings.
      await go(view, app, '/privacy');
      const all = page.getByRole('button', { name: 'Apply All Recommended' }).first();
      await page.getByTestId('privacy-coverage').waitFor();
      assert.equal(await all.isDisabled(), false);
      const beforePrivacy = app.readSim('registry');
      const sentBefore = view.sent('apply_tweak').length;
      view.answerDialogs(true);
      await all.click();
      await waitForNotice(view, 'Privacy Setting Changed');
      // Nothing moved but the values of the tweaks the page sent.
      const sentIds = view.sent('apply_tweak').slice(sentBefore).map((c) => c.args.tweakId);
      const moved = changedRegistryValues(beforePrivacy, app.readSim('registry'));
      assert.ok(moved.length > 0);
      for (const key of moved) assert.ok(sentIds.some((id) => keyOf(catalogue.get(id)) === key), key);
      assert.equal(valueOf(app, catalogue.get('advertising-id')), '0');
      assert.equal(valueOf(app, catalogue.get('tailored-experiences')), '0');
      assert.equal(valueOf(app, catalogue.get('telemetry-level')), 'NotSet');
      assert.equal(view.sent('apply_tweak').filter((c) => c.args.tweakId === 'telemetry-level').length, 0);
      // Only the setting that needs rights is left: the button says so and is locked.
      await page.waitForFunction(() => {
        const b = [...document.querySelectorAll('button')].find((e) => e.textContent?.includes('Apply All Recommended'));
        return b?.disabled === true;
      });
      assert.match(await all.getAttribute('title'), /Needs administrator rights/);

      // Gaming: Game Mode is the user's own value and turns on without rights.
      await go(view, app, '/gaming-optimisation');
      const turnOn = page.getByRole('button', { name: `Turn On ${catalogue.get('game-mode').name}` });
      await turnOn.waitFor();
      assert.equal(await turnOn.isDisabled(), false);
      const beforeGaming = app.readSim('registry');
      await turnOn.click();
      await waitForNotice(view, 'Game Mode');
      assert.equal(valueOf(app, catalogue.get('game-mode')), '1');
      assert.deepEqual(changedRegistryValues(beforeGaming, app.readSim('registry')), [keyOf(catalogue.get('game-mode'))]);

      // Debloat: a preset only ticks apps.
      await go(view, app, '/windows-debloat');
      await page.getByRole('tab', { name: 'Quick Presets' }).click();
      const card = page.getByRole('region', { name: 'Gaming Optimized' });
      const preset = card.getByRole('button', { name: 'Apply Preset' });
      await page.waitForFunction(() => [...document.querySelectorAll('button')].some((b) => b.textContent === 'Apply Preset' && !b.disabled));
      const counted = Number.parseInt(await card.getByTestId('preset-count-gaming').textContent(), 10);
      await preset.click();
      await page.getByTestId('selection-summary').filter({ hasText: `${counted} selected` }).waitFor();
      await view.screenshot('debloat-preset-limited');
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
