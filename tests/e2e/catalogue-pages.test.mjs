// The pages that show tweaks of the catalogue, against the native program:
// what each row says comes from the live catalogue, rights are asked only
// where an entry needs them, and a failed catalogue read says so.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appAndBrowser, HKCU, openPage, registryValue, startApp, waitForNotice } from './harness.mjs';

const ctx = appAndBrowser({ browser: { reducedMotion: true } });
const HKLM = 'HKEY_LOCAL_MACHINE';

// The registry value behind a catalogue entry, as the simulated machine's
// own file holds it.
function valueOf(app, tweak) {
  const [hive, ...rest] = tweak.registry_path.split('\\');
  return registryValue(app, hive === 'HKLM' ? HKLM : HKCU, rest.join('\\'), tweak.registry_value_name);
}

async function catalogueById(app) {
  return new Map((await app.invoke('get_available_tweaks')).map((t) => [t.id, t]));
}

describe('without administrator rights', () => {
  it('applies what needs no rights: a profile of user tweaks, all recommended privacy settings, a debloat preset', async () => {
    const app = await startApp({ prepare: ({ editSim }) => editSim('machine', (m) => ({ ...m, elevated: false })) });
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
      view.answerDialogs(true);
      await apply.click();
      await waitForNotice(view, 'Profile Applied');
      assert.match(view.dialogs[0].message, /enable 2 tweaks\. 1 more need administrator rights and are left out\./);
      assert.equal(valueOf(app, catalogue.get('menu-show-delay')), '0');
      assert.equal(valueOf(app, catalogue.get('gamebar-tips')), '0');
      assert.equal(valueOf(app, catalogue.get('win32-priority-separation')), '2');
      assert.deepEqual(
        view.sent('apply_tweak').map((c) => c.args.tweakId),
        ['menu-show-delay', 'gamebar-tips'],
      );

      // Privacy: the header's button runs the user's own settings.
      await view.navigate('Privacy');
      const all = page.getByRole('button', { name: 'Apply All Recommended' }).first();
      await page.getByTestId('privacy-coverage').waitFor();
      assert.equal(await all.isDisabled(), false);
      view.answerDialogs(true);
      await all.click();
      await waitForNotice(view, 'Privacy Setting Changed');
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

      // Debloat: a preset only ticks apps.
      await view.navigate('Windows Debloat');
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
