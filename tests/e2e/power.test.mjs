// The power management page against the native program on a simulated
// PC: the machine's plans as listed, and what activating, creating and the
// quick profiles change in its power schemes.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { answered, appAndBrowser, openPage, screenshotsAtEverySize, startApp, waitForNotice } from './harness.mjs';

const BALANCED = '381b4222-f694-41f0-9685-ff5bb260df2e';
const HIGH = '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c';
const SAVER = 'a1841308-3541-4fab-bc81-f71556f20b4a';
// Windows' energy saver subgroup and its battery threshold setting.
const ENERGY_SAVER = 'de830923-a562-41af-a086-e3a2c6bad2da';
const BATTERY_THRESHOLD = 'e69653ca-cf7f-4f05-aa73-cb833fa90ad4';

// The machine most tests share: elevated, as seeded.
const ctx = appAndBrowser({ browser: { reducedMotion: true } });

describe('on an elevated PC', () => {
  it('lists the plans, activates one, creates one through the prompt; a reset names the plan it deletes and removes it', async () => {
    const view = await ctx.open('/power-management', { waitFor: '[data-testid="power-plan"]' });
    const { page } = view;
    const plans = page.getByTestId('power-plan');
    const active = () => page.locator('[data-testid="power-plan"][data-active="true"]').getAttribute('data-guid');
    assert.equal(await plans.count(), 3);
    assert.equal(await active(), BALANCED);

    await page.getByRole('button', { name: 'Activate High performance' }).click();
    await page.locator(`[data-testid="power-plan"][data-guid="${HIGH}"][data-active="true"]`).waitFor();
    assert.equal(ctx.app.readSim('power').active, HIGH);

    // A name with brackets of its own comes back whole from the listing.
    view.answerDialogs('Quiet desk (copy)');
    await page.getByRole('button', { name: 'Create Custom Plan' }).click();
    const created = page.locator('[data-testid="power-plan"][data-active="true"]').filter({ hasText: 'Quiet desk (copy)' });
    await created.waitFor();
    assert.equal(await plans.count(), 4);
    const power = ctx.app.readSim('power');
    assert.equal(power.schemes.find((s) => s.guid === power.active)?.name, 'Quiet desk (copy)');
    assert.ok((await ctx.app.invoke('get_power_plans')).some((p) => p.name === 'Quiet desk (copy)'));
    assert.deepEqual(view.dialogs.at(-1), { type: 'prompt', message: 'Enter name for custom power plan:' });
    await screenshotsAtEverySize(view, 'power');

    // A name of spaces is refused on the page, and by the native side.
    view.answerDialogs('   ');
    await page.getByRole('button', { name: 'Create Custom Plan' }).click();
    await answered(view, 2);
    assert.equal(view.sent('create_power_plan').length, 1);
    await assert.rejects(ctx.app.invoke('create_power_plan', { name: '   ' }), /must not be blank/);
    assert.equal(ctx.app.readSim('power').schemes.length, 4);

    await page.getByRole('tab', { name: 'Battery Health' }).click();
    view.answerDialogs(false);
    await page.getByRole('button', { name: 'Reset Power Plans' }).click();
    // The question names the plan the reset deletes, read from the machine.
    const question = await answered(view, 3);
    assert.equal(question.type, 'confirm');
    assert.equal(
      question.message,
      'Reset all power plans to Windows defaults?\n\nThis plan will be deleted: "Quiet desk (copy)". ' +
        'Balanced, High performance and Power saver get their Windows settings back, and Balanced will be the active plan.',
    );
    assert.equal(view.sent('reset_power_plans').length, 0);
    assert.deepEqual(ctx.app.readSim('power'), power);
    assert.deepEqual((await view.notifications()).slice(0, 3), [
      { type: 'error', title: 'Failed to Create Plan', message: 'A plan name cannot be only spaces.' },
      { type: 'success', title: 'Custom Plan Created', message: '"Quiet desk (copy)" was created (based on High Performance) and activated.' },
      { type: 'success', title: 'Power Plan Changed', message: 'Switched to High performance power plan' },
    ]);
    await screenshotsAtEverySize(view, 'power-battery');

    // OK: the plan is gone from the machine, and the notice says so.
    view.answerDialogs(true);
    await page.getByRole('button', { name: 'Reset Power Plans' }).click();
    const notice = await waitForNotice(view, 'Power Plans Reset');
    assert.equal(
      notice.message,
      'All power plans restored to Windows defaults. Removed: "Quiet desk (copy)". Active plan: Balanced.',
    );
    const reset = ctx.app.readSim('power');
    assert.deepEqual(reset.schemes.map((s) => s.guid).sort(), [BALANCED, HIGH, SAVER].sort());
    assert.equal(reset.active, BALANCED);
    await view.close();
  });

  it('quick profiles switch to the scheme they name; one this PC lacks is not offered', async () => {
    const view = await ctx.open('/power-management', { waitFor: '[data-testid="power-plan"]' });
    const { page } = view;
    await page.getByRole('tab', { name: 'Quick Profiles' }).click();
    assert.equal(await page.getByRole('button', { name: 'Apply Gaming/Maximum Performance' }).isDisabled(), true);

    await page.getByRole('button', { name: 'Apply Battery Saver (Laptop)' }).click();
    await page.getByTestId('profile-battery').getByText(/plan is active\.$/).waitFor();
    assert.equal(ctx.app.readSim('power').active, SAVER);

    await page.getByRole('button', { name: 'Apply Server/Always On' }).click();
    await page.getByTestId('profile-server').getByText(/plan is active\.$/).waitFor();
    assert.equal(ctx.app.readSim('power').active, HIGH);
    assert.equal(await page.getByRole('button', { name: 'Apply Productivity Balanced' }).isDisabled(), true);
    assert.deepEqual(
      view.sent('set_active_power_plan').map((c) => c.args.planGuid),
      [SAVER, HIGH],
    );
    await screenshotsAtEverySize(view, 'power-profiles');
    await view.close();
  });
});

describe('battery saver', () => {
  it("sets the active plan's energy saver threshold by powercfg's own setting, and says what Windows read back", async () => {
    const view = await ctx.open('/power-management', { waitFor: '[data-testid="power-plan"]' });
    const { page } = view;
    const threshold = () => {
      const power = ctx.app.readSim('power');
      const active = power.schemes.find((s) => s.guid === power.active);
      return active.settings[ENERGY_SAVER]?.[BATTERY_THRESHOLD];
    };
    const before = ctx.app.readSim('power');
    await page.getByRole('tab', { name: 'Battery Health' }).click();
    assert.equal(await page.getByTestId('battery-saver-state').count(), 0, 'nothing is said before Windows has read it');
    await page.getByRole('button', { name: 'Enable Battery Saver' }).click();
    const said =
      'Battery saver is on whenever this PC runs on battery: Windows reads its threshold as 100% on battery and 100% plugged in.';
    await page.getByTestId('battery-saver-state').filter({ hasText: said }).waitFor();
    assert.equal((await waitForNotice(view, 'Battery Saver')).message, said);
    // Windows' "Always": 100 % on battery and plugged in, in the active plan only.
    assert.deepEqual(threshold(), { ac: 100, dc: 100 });
    const after = ctx.app.readSim('power');
    assert.equal(after.active, before.active);
    assert.deepEqual(
      after.schemes.filter((s) => s.guid !== after.active),
      before.schemes.filter((s) => s.guid !== before.active),
    );
    await view.screenshot('power-battery-saver');
    await view.close();
  });
});

describe('on a PC where the program is not elevated', () => {
  // powercfg changes plans for a user without the rights: no plan action is
  // held back, and a profile's switch lands on the machine.
  it('offers every plan change, and it lands', async () => {
    const app = await startApp({ prepare: ({ editSim }) => editSim('machine', (m) => ({ ...m, elevated: false })) });
    try {
      const view = await openPage(app, ctx.browser.context, '/power-management', { waitFor: '[data-testid="power-plan"]' });
      const { page } = view;
      assert.equal(await page.getByRole('button', { name: 'Activate High performance' }).isDisabled(), false);
      await page.getByRole('tab', { name: 'Quick Profiles' }).click();
      await page.getByRole('button', { name: 'Apply Battery Saver (Laptop)' }).click();
      await page.getByTestId('profile-battery').getByText(/plan is active\.$/).waitFor();
      assert.equal(app.readSim('power').active, SAVER);
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
