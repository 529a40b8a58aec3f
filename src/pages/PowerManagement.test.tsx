// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { reply, type Deferred, type FakeBridge } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { PowerPlanInfo } from '../api/types';
import { batterySaverText, describePlan, settingRows } from '../features/power/powerPlans';
import { knownSchemes } from '../features/power/power.data';

const BALANCED = '381b4222-f694-41f0-9685-ff5bb260df2e';
const HIGH = '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c';
const NEW_PLAN = '0f8e1c2a-1111-4222-8333-444455556666';

// powercfg as the pages meet it: one list of plans that activate, create
// and reset change.
function powercfg(bridge: FakeBridge) {
  let plans = reply<PowerPlanInfo[]>('get_power_plans');
  const activate = (guid: string) => (plans = plans.map((p) => ({ ...p, isActive: p.guid === guid })));
  bridge.answer('get_power_plans', () => plans);
  bridge.answer('set_active_power_plan', ({ planGuid }: Record<string, unknown>) => {
    if (!plans.some((p) => p.guid === planGuid)) {
      return Promise.reject('The power scheme, subgroup or setting specified does not exist.');
    }
    activate(String(planGuid));
    return null;
  });
  bridge.answer('create_power_plan', ({ name }: Record<string, unknown>) => {
    plans = [...plans, { guid: NEW_PLAN, isActive: false, name: String(name) }];
    activate(NEW_PLAN);
    return { guid: NEW_PLAN, isActive: true, name };
  });
  bridge.answer('reset_power_plans', () => {
    plans = reply<PowerPlanInfo[]>('get_power_plans');
    return null;
  });
}

const activeNames = () =>
  screen
    .getAllByTestId('power-plan')
    .filter((el) => el.dataset.active === 'true')
    .map((el) => el.dataset.guid);

describe('power plans', () => {
  it('lists the machine plans with their scheme texts and the active mark', async () => {
    const page = await renderPage('/power-management', { bridge: powercfg });
    await screen.findAllByTestId('power-plan');
    expect(screen.getAllByTestId('power-plan').map((el) => el.dataset.guid)).toEqual([
      BALANCED,
      HIGH,
      'a1841308-3541-4fab-bc81-f71556f20b4a',
    ]);
    expect(activeNames()).toEqual([BALANCED]);
    expect(screen.getByText(knownSchemes[HIGH].description)).toBeTruthy();
    expect(screen.getAllByRole('button', { name: /^Activate / }).map((b) => b.getAttribute('aria-label'))).toEqual([
      'Activate High performance',
      'Activate Power saver',
    ]);
    expect(page.bridge.callsOf('get_power_plans')).toHaveLength(1);
  });

  it('activates by GUID, then reads the list again to move the mark', async () => {
    const page = await renderPage('/power-management', { bridge: powercfg });
    fireEvent.click(await screen.findByRole('button', { name: 'Activate High performance' }));
    await waitFor(() => expect(activeNames()).toEqual([HIGH]));
    expect(page.bridge.callsOf('set_active_power_plan')).toEqual([{ planGuid: HIGH }]);
    expect(page.bridge.callsOf('get_power_plans')).toHaveLength(2);
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['success', 'Power Plan Changed', 'Switched to High performance power plan'],
    ]);
  });

  it('reports a refused change with the command text and keeps the real active plan', async () => {
    const page = await renderPage('/power-management', {
      bridge: (b) => {
        powercfg(b);
        b.reject('set_active_power_plan', 'Access is denied.');
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Activate Power saver' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'error', title: 'Failed to Change Plan', message: 'Access is denied.' });
    await waitFor(() => expect(page.bridge.callsOf('get_power_plans')).toHaveLength(2));
    expect(activeNames()).toEqual([BALANCED]);
  });

  it.each([
    ['a name', 'Quiet desk', [{ name: 'Quiet desk' }]],
    ['brackets of its own', 'Plan (copy)', [{ name: 'Plan (copy)' }]],
    ['an empty answer', '', []],
    ['Cancel', null, []],
  ])('creating a plan with %s', async (_case, answer, sent) => {
    const page = await renderPage('/power-management', { bridge: powercfg, dialogs: { prompt: [answer] } });
    await screen.findAllByTestId('power-plan');
    fireEvent.click(screen.getByRole('button', { name: 'Create Custom Plan' }));
    await waitFor(() => expect(page.asked.prompt).toEqual(['Enter name for custom power plan:']));
    await page.flush();
    expect(page.bridge.callsOf('create_power_plan')).toEqual(sent);
    if (sent.length === 0) {
      expect(page.notifications()).toEqual([]);
      return;
    }
    await waitFor(() => expect(activeNames()).toEqual([NEW_PLAN]));
    const created = screen.getAllByTestId('power-plan').find((el) => el.dataset.guid === NEW_PLAN)!;
    expect(within(created).getByText('Custom')).toBeTruthy();
    expect(page.notifications()[0]).toMatchObject({
      title: 'Custom Plan Created',
      message: `"${answer}" was created (based on High Performance) and activated.`,
    });
  });

  it('refuses a name of spaces without sending it', async () => {
    const page = await renderPage('/power-management', { bridge: powercfg, dialogs: { prompt: ['   '] } });
    await screen.findAllByTestId('power-plan');
    fireEvent.click(screen.getByRole('button', { name: 'Create Custom Plan' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'error', title: 'Failed to Create Plan', message: 'A plan name cannot be only spaces.' });
    expect(page.bridge.callsOf('create_power_plan')).toEqual([]);
  });

  it('shows why a plan could not be created', async () => {
    const page = await renderPage('/power-management', {
      bridge: (b) => b.reject('create_power_plan', 'could not parse new power plan GUID from powercfg output'),
      dialogs: { prompt: ['Mine'] },
    });
    await screen.findAllByTestId('power-plan');
    fireEvent.click(screen.getByRole('button', { name: 'Create Custom Plan' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({
      type: 'error',
      title: 'Failed to Create Plan',
      message: 'could not parse new power plan GUID from powercfg output',
    });
  });

  it('says so when the plans cannot be read', async () => {
    await renderPage('/power-management', { bridge: (b) => b.reject('get_power_plans', 'powercfg is not installed') });
    expect(await screen.findByText('powercfg is not installed')).toBeTruthy();
  });
});

describe('quick profiles', () => {
  it('switch to the Windows scheme they name when this PC lists it', async () => {
    const page = await renderPage('/power-management', { bridge: powercfg });
    await screen.findAllByTestId('power-plan');
    fireEvent.click(screen.getByRole('tab', { name: 'Quick Profiles' }));
    const button = (name: string) => screen.getByRole('button', { name: `Apply ${name}` }) as HTMLButtonElement;
    expect(button('Gaming/Maximum Performance').disabled).toBe(true);
    expect(within(screen.getByTestId('profile-gaming')).getByTestId('profile-note').textContent).toBe(
      'This PC does not list the Ultimate Performance plan.',
    );

    fireEvent.click(button('Battery Saver (Laptop)'));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('set_active_power_plan')).toEqual([{ planGuid: 'a1841308-3541-4fab-bc81-f71556f20b4a' }]);
    await waitFor(() => expect(button('Battery Saver (Laptop)').disabled).toBe(true));
    expect(within(screen.getByTestId('profile-battery')).getByTestId('profile-note').textContent).toMatch(/plan is active\.$/);

    fireEvent.click(button('Server/Always On'));
    await waitFor(() => expect(page.bridge.callsOf('set_active_power_plan')).toHaveLength(2));
    expect(page.bridge.callsOf('set_active_power_plan')[1]).toEqual({ planGuid: HIGH });
  });
});

describe('plan details', () => {
  it('reads the Windows defaults of a known scheme and nothing for a custom plan', () => {
    const saver = describePlan({ guid: 'A1841308-3541-4FAB-BC81-F71556F20B4A', isActive: false, name: 'Power saver' });
    expect(saver.scheme).toBe('power-saver');
    const values = Object.fromEntries(settingRows(saver.settings!).map((r) => [r.label, r.value]));
    expect(values).toMatchObject({
      'Wireless Power Saving': 'max power-saving',
      'PCIe ASPM': 'L1',
      'Sleep Timeout': '15 min',
      'Cooling Policy': 'Passive (Throttle)',
    });
    const ultimate = describePlan({ guid: 'e9a42b02-d5df-448d-aa00-03f14749eb61', isActive: true, name: 'Ultimate Performance' });
    const u = Object.fromEntries(settingRows(ultimate.settings!).map((r) => [r.label, r.value]));
    expect([u['Display Timeout'], u['Sleep Timeout'], u['PCIe ASPM']]).toEqual(['0 min', 'Never', 'OFF']);
    expect(describePlan({ guid: NEW_PLAN, isActive: false, name: 'x' })).toMatchObject({ scheme: 'custom', settings: null });
  });
});

describe('battery and reset', () => {
  it('asks before a reset: Cancel sends nothing, OK resets and reads the plans again', async () => {
    const page = await renderPage('/power-management', { bridge: powercfg, dialogs: { confirm: [false, true] } });
    await screen.findAllByTestId('power-plan');
    fireEvent.click(screen.getByRole('tab', { name: 'Battery Health' }));
    const reset = screen.getByRole('button', { name: 'Reset Power Plans' });
    fireEvent.click(reset);
    await waitFor(() => expect(page.asked.confirm).toHaveLength(1));
    expect(page.asked.confirm[0]).toBe(
      'Reset all power plans to Windows defaults?\n\nNo plan of your own will be deleted. ' +
        'Balanced, High performance and Power saver get their Windows settings back, and Balanced will be the active plan.',
    );
    await page.flush();
    expect(page.bridge.callsOf('reset_power_plans')).toEqual([]);
    expect(page.notifications()).toEqual([]);

    fireEvent.click(reset);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('reset_power_plans')).toHaveLength(1);
    expect(page.notifications()[0]).toMatchObject({
      type: 'success',
      title: 'Power Plans Reset',
      message: 'All power plans restored to Windows defaults. No plan was removed. Active plan: Balanced.',
    });
    // Once on opening, once before each question, once after the reset.
    expect(page.bridge.callsOf('get_power_plans')).toHaveLength(4);
  });

  it("names the user's own plans in the question and the removed ones in the notice", async () => {
    const page = await renderPage('/power-management', { bridge: powercfg, dialogs: { prompt: ['Quiet desk'], confirm: [true] } });
    await screen.findAllByTestId('power-plan');
    fireEvent.click(screen.getByRole('button', { name: 'Create Custom Plan' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    fireEvent.click(screen.getByRole('tab', { name: 'Battery Health' }));
    fireEvent.click(screen.getByRole('button', { name: 'Reset Power Plans' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(2));
    expect(page.asked.confirm[0]).toMatch(/^Reset all power plans to Windows defaults\?\n\nThis plan will be deleted: "Quiet desk"\. /);
    expect(page.asked.confirm[0]).toMatch(/Balanced will be the active plan\.$/);
    expect(page.notifications()[1]).toMatchObject({
      title: 'Power Plans Reset',
      message: 'All power plans restored to Windows defaults. Removed: "Quiet desk". Active plan: Balanced.',
    });
  });

  it('asks nothing when the plans cannot be read first', async () => {
    const page = await renderPage('/power-management', {
      bridge: (b) => {
        powercfg(b);
        let calls = 0;
        b.answer('get_power_plans', () => (++calls === 1 ? reply<PowerPlanInfo[]>('get_power_plans') : Promise.reject('powercfg hung')));
      },
    });
    await screen.findAllByTestId('power-plan');
    fireEvent.click(screen.getByRole('tab', { name: 'Battery Health' }));
    fireEvent.click(screen.getByRole('button', { name: 'Reset Power Plans' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'error', title: 'Failed to Read Power Plans', message: 'powercfg hung' });
    expect(page.asked.confirm).toEqual([]);
    expect(page.bridge.callsOf('reset_power_plans')).toEqual([]);
  });

  it('labels the battery figures as a sample and offers no report', async () => {
    await renderPage('/power-management');
    fireEvent.click(await screen.findByRole('tab', { name: 'Battery Health' }));
    const cards = screen.getByTestId('battery-sample');
    expect(within(cards).getAllByText('Sample')).toHaveLength(4);
    for (const text of ['56 Wh', '52.3 Wh', '93%', '142', '41.2 Wh (79%)', '7.0%', 'Low']) {
      expect(screen.getAllByText(text).length).toBeGreaterThan(0);
    }
    expect((screen.getByRole('button', { name: 'Generate Report' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('says of battery saver only what Windows read back, busy from the click to the answer', async () => {
    let switching!: Deferred;
    const page = await renderPage('/power-management', {
      bridge: (b) => {
        switching = b.defer('set_battery_saver');
      },
    });
    fireEvent.click(await screen.findByRole('tab', { name: 'Battery Health' }));
    const button = screen.getByRole('button', { name: 'Enable Battery Saver' }) as HTMLButtonElement;
    expect(screen.queryByTestId('battery-saver-state')).toBeNull();
    fireEvent.click(button);
    await waitFor(() => expect(button.disabled).toBe(true));
    expect(button.getAttribute('aria-busy')).toBe('true');
    switching.resolve({ onBatteryThreshold: 100, pluggedInThreshold: 100 });
    const said =
      'Battery saver is on whenever this PC runs on battery: Windows reads its threshold as 100% on battery and 100% plugged in.';
    expect((await screen.findByTestId('battery-saver-state')).textContent).toBe(said);
    expect(button.disabled).toBe(false);
    expect(page.bridge.callsOf('set_battery_saver')).toEqual([{ enabled: true }]);
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['success', 'Battery Saver', said]]);
  });

  it.each([
    [{ onBatteryThreshold: 0, pluggedInThreshold: 0 }, 'Battery saver never turns on by itself: Windows reads its threshold as 0% on battery and 0% plugged in.'],
    [{ onBatteryThreshold: 20, pluggedInThreshold: 100 }, 'Battery saver turns on at 20% battery: Windows reads its threshold as 20% on battery and 100% plugged in.'],
  ])('reads a threshold of %o as Windows means it', (state, said) => {
    expect(batterySaverText(state)).toBe(said);
  });

  it('shows a refusal in the command words and no battery saver state', async () => {
    const page = await renderPage('/power-management', {
      bridge: (b) =>
        b.reject('set_battery_saver', 'Battery saver was not switched on: Windows reads its threshold as 20% on battery and 20% plugged in'),
    });
    fireEvent.click(await screen.findByRole('tab', { name: 'Battery Health' }));
    const button = screen.getByRole('button', { name: 'Enable Battery Saver' }) as HTMLButtonElement;
    await waitFor(() => expect(button.disabled).toBe(false));
    fireEvent.click(button);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({
      type: 'error',
      message: 'Battery saver was not switched on: Windows reads its threshold as 20% on battery and 20% plugged in',
    });
    expect(screen.queryByTestId('battery-saver-state')).toBeNull();
  });

  // powercfg changes plans for a user without administrator rights, so no
  // plan control is held back from one.
  it('keeps every plan action usable while not elevated', async () => {
    await renderPage('/power-management', { bridge: (b) => b.answer('check_admin', false) });
    await screen.findAllByTestId('power-plan');
    expect((screen.getByRole('button', { name: 'Activate High performance' }) as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(screen.getByRole('tab', { name: 'Battery Health' }));
    for (const name of ['Enable Battery Saver', 'Reset Power Plans', 'Calibrate Battery']) {
      expect((screen.getByRole('button', { name }) as HTMLButtonElement).disabled).toBe(false);
    }
  });
});

describe('advanced power settings', () => {
  it('no setting has a catalogue tweak: every row is disabled as not available and none is counted', async () => {
    const page = await renderPage('/power-management');
    fireEvent.click(await screen.findByRole('tab', { name: 'Advanced Settings' }));
    expect(await screen.findByText('0 of 0 applied')).toBeTruthy();
    const rows = screen.getAllByTestId(/^tweak-row-/);
    expect(rows).toHaveLength(12);
    for (const row of rows) {
      const button = within(row).getByRole('button') as HTMLButtonElement;
      expect([button.textContent, button.disabled]).toEqual(['Not available', true]);
    }
    expect(page.bridge.callsOf('apply_tweak')).toEqual([]);
  });
});
