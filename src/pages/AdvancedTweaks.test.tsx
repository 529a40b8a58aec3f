// @vitest-environment jsdom
import { configure, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { reply, type FakeBridge } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';

// Load the page's chunk once up front and give replies time to land, so a
// busy machine does not fail these tests on timing alone.
configure({ asyncUtilTimeout: 5000 });
beforeAll(() => import('./AdvancedTweaks'), 30_000);

async function open(options: Parameters<typeof renderPage>[1] = {}) {
  const page = await renderPage('/advanced-tweaks', options);
  await screen.findByTestId('advanced-win32-priority-separation');
  return page;
}

const card = (id: string) => screen.getByTestId(`advanced-${id}`);
const shownIds = () => screen.queryAllByTestId(/^advanced-(?!details)/).map((c) => c.dataset.testid!.slice(9));

// The PC as another page left it: Win32 priority separation applied.
const win32Applied = (b: FakeBridge) => b.setTweakValue('win32-priority-separation', '38');

describe('Advanced: applied marks are read', () => {
  it('reads the catalogue on open and again on "Reload Status", so an applied tweak keeps Restore', async () => {
    const page = await open({ bridge: win32Applied });
    expect(page.bridge.callsOf('get_available_tweaks')).toHaveLength(1);
    expect(page.bridge.callsOf('get_tweak_status')).toEqual([]);
    expect(card('win32-priority-separation').dataset.applied).toBe('true');
    expect(within(card('win32-priority-separation')).getByText('Applied')).toBeTruthy();
    expect(within(card('win32-priority-separation')).getByRole('button', { name: 'Restore Optimise CPU Scheduling' })).toBeTruthy();
    // Ids the catalogue lacks are shown as not available and never sent.
    const gpu = within(card('gpu-priority')).getByRole('button', { name: 'Not available' }) as HTMLButtonElement;
    expect(gpu.disabled).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'Reload Status' }));
    await waitFor(() => expect(page.bridge.callsOf('get_available_tweaks')).toHaveLength(2));
    await waitFor(() => expect((screen.getByRole('button', { name: 'Reload Status' }) as HTMLButtonElement).disabled).toBe(false));
    expect(card('win32-priority-separation').dataset.applied).toBe('true');
  });

  it.each([
    ['network-throttling-index', 'Disable Network Throttling', 'network-throttling'],
    ['system-responsive', 'Gaming Task Priority', 'system-profile-gaming'],
    ['mouse-fix', 'Disable Mouse Acceleration (Enhance Pointer Precision)', 'mouse-acceleration'],
  ])('%s writes the same registry value as the catalogue tweak, so it sends that one', async (_id, name, tweakId) => {
    const page = await open();
    fireEvent.click(screen.getByRole('button', { name: `Apply ${name}` }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId }]);
  });

  it('apply and restore change the mark from what was read back, with their notices', async () => {
    const page = await open({ bridge: win32Applied });
    fireEvent.click(screen.getByRole('button', { name: 'Apply Large System Cache' }));
    await waitFor(() => expect(card('large-system-cache').dataset.applied).toBe('true'));
    expect(page.asked.confirm).toEqual([]);
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'large-system-cache' }]);
    fireEvent.click(screen.getByRole('button', { name: 'Restore Optimise CPU Scheduling' }));
    await waitFor(() => expect(card('win32-priority-separation').dataset.applied).toBe('false'));
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['success', 'Tweak Applied', 'Large System Cache applied — restart required'],
      ['success', 'Restored', 'Optimise CPU Scheduling restored to its Windows default (2)'],
    ]);
  });

  it('reports refusals with the command text and leaves the marks', async () => {
    const page = await open({ bridge: (b) => win32Applied(b).reject('restore_tweak', 'Access is denied.').reject('apply_tweak', 'Registry key is locked') });
    fireEvent.click(screen.getByRole('button', { name: 'Apply Gaming Task Priority' }));
    fireEvent.click(screen.getByRole('button', { name: 'Restore Optimise CPU Scheduling' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(2));
    expect(page.notifications().map((n) => [n.type, n.title, n.message]).sort()).toEqual([
      ['error', 'Failed', 'Registry key is locked'],
      ['error', 'Restore Failed', 'Access is denied.'],
    ]);
    expect(card('win32-priority-separation').dataset.applied).toBe('true');
    expect(card('system-responsive').dataset.applied).toBe('false');
  });
});

describe('Advanced: filters', () => {
  it.each([
    ['', 'all', false, 11],
    ['', 'all', true, 13],
    ['ntfs', 'all', false, ['ntfs-memory-usage', 'ntfs-disable-8dot3']],
    ['cache', 'services', false, []],
    ['', 'cpu', false, ['win32-priority-separation', 'system-responsive']],
    ['', 'cpu', true, ['win32-priority-separation', 'system-responsive', 'interrupt-affinity', 'spectre-mitigations']],
  ])('search %j in %s with risky %s', async (query, category, risky, expected) => {
    await open();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search tweaks' }), { target: { value: query } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: category } });
    if (risky) fireEvent.click(screen.getByRole('checkbox', { name: 'Show high risk' }));
    if (typeof expected === 'number') expect(shownIds()).toHaveLength(expected);
    else expect(shownIds()).toEqual(expected);
    if (Array.isArray(expected) && expected.length === 0) expect(screen.getByText('No Tweaks Found')).toBeTruthy();
  });

  // Windows refuses the restore of an HKLM value as it refuses the apply:
  // both are locked with the reason.
  it('without administrator rights only the mouse fix can be applied, and Restore of a tweak that needs them is locked too', async () => {
    await open({ bridge: (b) => win32Applied(b).answer('check_admin', false) });
    fireEvent.click(screen.getByRole('checkbox', { name: 'Show high risk' }));
    const usable = screen
      .getAllByRole('button', { name: /^Apply / })
      .filter((b) => !(b as HTMLButtonElement).disabled)
      .map((b) => b.getAttribute('aria-label'));
    expect(usable).toEqual(['Apply Disable Mouse Acceleration (Enhance Pointer Precision)']);
    expect(within(card('large-system-cache')).getByText(/Needs administrator rights/)).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Restore Optimise CPU Scheduling' }) as HTMLButtonElement).disabled).toBe(true);
    expect(within(card('win32-priority-separation')).getByText(/Needs administrator rights/)).toBeTruthy();
  });
});

describe("Advanced: the catalogue's facts", () => {
  // Risk, restart and rights of an entry the catalogue holds are its own,
  // whatever the page once said of them.
  it.each([
    ['win32-priority-separation', 'Optimise CPU Scheduling', 'low risk', false, 'Administrator, no restart'],
    ['system-responsive', 'Gaming Task Priority', 'medium risk', true, 'Administrator, system restart'],
    ['network-throttling-index', 'Disable Network Throttling', 'medium risk', true, 'Administrator, system restart'],
    ['mouse-fix', 'Disable Mouse Acceleration (Enhance Pointer Precision)', 'low risk', false, 'no restart'],
  ])('%s shows the catalogue entry', async (id, name, risk, restart, requirements) => {
    await open();
    const shown = within(card(id));
    expect(shown.getByText(name)).toBeTruthy();
    expect(shown.getByText(risk)).toBeTruthy();
    expect(shown.queryByText('Restart') !== null).toBe(restart);
    fireEvent.click(screen.getByRole('button', { name: `${name} details` }));
    expect(within(screen.getByTestId(`advanced-details-${id}`)).getByTestId('requirements').textContent).toBe(requirements);
  });

  it('a failed read says so with Retry in place of the list, and Retry brings the rows', async () => {
    const page = await renderPage('/advanced-tweaks', { bridge: (b) => b.reject('get_available_tweaks', 'registry unavailable') });
    const failure = await screen.findByTestId('catalogue-failure');
    expect(failure.textContent).toContain('registry unavailable');
    expect(screen.queryByText(/cannot change this setting/)).toBeNull();
    page.bridge.answer('get_available_tweaks', reply('get_available_tweaks'));
    fireEvent.click(within(failure).getByRole('button', { name: 'Retry' }));
    await screen.findByTestId('advanced-win32-priority-separation');
  });
});

describe('Advanced: the warning before high and extreme tweaks', () => {
  // Neither risky entry is in the shipped catalogue; these tests give the
  // catalogue both, rated high, so the warning can be reached.
  const risky = (b: FakeBridge) =>
    b
      .addTweak('spectre-mitigations', 'Spectre/Meltdown Mitigations', { risk_rating: 'high' })
      .addTweak('interrupt-affinity', 'Interrupt Affinity Optimization', { risk_rating: 'high' });

  it('a risky entry the catalogue lacks is not available and asks nothing', async () => {
    const page = await open();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Show high risk' }));
    expect((within(card('spectre-mitigations')).getByRole('button', { name: 'Not available' }) as HTMLButtonElement).disabled).toBe(true);
    expect(page.asked.confirm).toEqual([]);
  });

  it('asks the risk question every page asks, naming the change from the catalogue; Cancel sends nothing and adds no notice', async () => {
    const page = await open({ bridge: risky });
    fireEvent.click(screen.getByRole('checkbox', { name: 'Show high risk' }));
    const before = page.bridge.commands().length;
    fireEvent.click(await screen.findByRole('button', { name: 'Apply Spectre/Meltdown Mitigations' }));
    await waitFor(() => expect(page.asked.confirm).toHaveLength(1));
    const [question] = page.asked.confirm;
    expect(question).toMatch(/^Spectre\/Meltdown Mitigations\nHigh risk — please read carefully\./);
    expect(question).toContain('under HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl, which reads 0 now.');
    await page.flush();
    expect(page.bridge.commands().slice(before)).toEqual([]);
    expect(page.notifications()).toEqual([]);
    expect(card('spectre-mitigations').dataset.applied).toBe('false');
  });

  it('"I Understand, Apply" applies it', async () => {
    const page = await open({ bridge: risky, dialogs: { confirm: [true] } });
    fireEvent.click(screen.getByRole('checkbox', { name: 'Show high risk' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Apply Interrupt Affinity Optimization' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.asked.confirm).toHaveLength(1);
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'interrupt-affinity' }]);
    expect(page.notifications().map((n) => [n.type, n.title])).toEqual([['success', 'Tweak Applied']]);
  });
});

