// @vitest-environment jsdom
import { configure, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import type { FakeBridge } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';

// Load the page's chunk once up front and give replies time to land, so a
// busy machine does not fail these tests on timing alone.
configure({ asyncUtilTimeout: 5000 });
beforeAll(() => import('./GamingOptimisation'), 30_000);

async function open(options: Parameters<typeof renderPage>[1] = {}) {
  const page = await renderPage('/gaming-optimisation', options);
  await screen.findByRole('heading', { name: 'Gaming Optimisation' });
  return page;
}

const tab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));
// No command turns Game Mode off, so it is a button that turns it on.
const gameModeSwitch = () => screen.getByRole('button', { name: 'Turn On Enable Game Mode' });
const AT_DEFAULT = 'Enabled (Windows default)';
const state = () => screen.getByTestId('row-state').textContent;
const read = () => screen.getByTestId('row-read').textContent;

// Game Mode as a PC where it was turned off reads it.
const gameModeOff = (b: FakeBridge) => b.setTweakValue('game-mode', '0');

describe('Gaming: overview', () => {
  it('reads Game Mode from the catalogue and shows the two GPU features as not available', async () => {
    const page = await open({ bridge: gameModeOff });
    await waitFor(() => expect(state()).toBe('Disabled'));
    expect(page.bridge.commands().filter((c) => c.includes('tweak'))).toEqual(['get_available_tweaks']);
    expect(read()).toBe('Read from the registry: 0');
    expect((gameModeSwitch() as HTMLButtonElement).disabled).toBe(false);
    for (const [id, name] of [
      ['hag', 'Hardware-Accelerated GPU Scheduling'],
      ['gpu-scheduling', 'GPU Scheduling Optimization'],
    ]) {
      expect(screen.getByTestId(`${id}-state`).textContent).toBe('Not available');
      expect((screen.getByRole('switch', { name }) as HTMLButtonElement).disabled).toBe(true);
    }
  });

  it('turns Game Mode on through the tweak and shows what was read back', async () => {
    const page = await open({ bridge: gameModeOff });
    await waitFor(() => expect(state()).toBe('Disabled'));
    fireEvent.click(gameModeSwitch());
    await waitFor(() => expect(state()).toBe(AT_DEFAULT));
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'game-mode' }]);
    expect(read()).toBe('Read from the registry: 1');
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['success', 'Game Mode', 'Enabled Game Mode']]);
  });

  it('at the Windows default, which already is on, the button offers nothing and no switch looks stuck', async () => {
    const page = await open();
    await waitFor(() => expect(state()).toBe(AT_DEFAULT));
    expect(within(screen.getByTestId('game-mode-control')).queryByRole('switch')).toBeNull();
    expect((gameModeSwitch() as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(gameModeSwitch());
    expect(page.bridge.callsOf('restore_tweak')).toEqual([]);
  });

  it('springs back on a refusal and shows the command text', async () => {
    const page = await open({
      bridge: (b) => {
        gameModeOff(b);
        b.reject('apply_tweak', 'Access is denied.');
      },
    });
    await waitFor(() => expect(state()).toBe('Disabled'));
    fireEvent.click(gameModeSwitch());
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'error', title: 'Game Mode', message: 'Access is denied.' });
    await waitFor(() => expect((gameModeSwitch() as HTMLButtonElement).disabled).toBe(false));
    expect(state()).toBe('Disabled');
  });

  it('a double click sends one command', async () => {
    const page = await open({ bridge: gameModeOff });
    await waitFor(() => expect(state()).toBe('Disabled'));
    const slow = page.bridge.defer('apply_tweak');
    fireEvent.click(gameModeSwitch());
    fireEvent.click(gameModeSwitch());
    await slow.invoked;
    slow.resolve({ success: true, message: 'ok', previousValue: '0', newValue: '1' });
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('apply_tweak')).toHaveLength(1);
  });

  // Game Mode is a value of the user's own: the catalogue asks no rights.
  it('without administrator rights Game Mode still turns on', async () => {
    const page = await open({ bridge: (b) => gameModeOff(b).answer('check_admin', false) });
    await waitFor(() => expect(state()).toBe('Disabled'));
    expect((gameModeSwitch() as HTMLButtonElement).disabled).toBe(false);
    expect(within(screen.getByTestId('feature-game-mode')).queryByText(/Needs administrator rights/)).toBeNull();
    fireEvent.click(gameModeSwitch());
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'game-mode' }]);
  });

  it('a failed catalogue read says so in the card, on the tweaks tab and on the profiles tab', async () => {
    await open({ bridge: (b) => b.reject('get_available_tweaks', 'registry unavailable') });
    const inCard = await within(screen.getByTestId('feature-game-mode')).findByTestId('catalogue-failure');
    expect(inCard.textContent).toContain('registry unavailable');
    expect((screen.getByRole('button', { name: 'One-Click Gaming Mode' }) as HTMLButtonElement).disabled).toBe(true);
    tab('Gaming Tweaks');
    expect((await screen.findByTestId('catalogue-failure')).textContent).toContain('Tweaks could not be read');
    expect(screen.queryByText(/cannot change this setting/)).toBeNull();
    tab('Profiles');
    await screen.findByTestId('catalogue-failure');
    expect(screen.queryByRole('button', { name: /^Apply Profile/ })).toBeNull();
  });

  it('Refresh reads the catalogue again', async () => {
    const page = await open();
    await waitFor(() => expect(state()).toBe(AT_DEFAULT));
    gameModeOff(page.bridge);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(state()).toBe('Disabled'));
    expect(page.bridge.callsOf('get_available_tweaks')).toHaveLength(2);
  });
});

describe('Gaming: runs that carry on past failures', () => {
  it("one-click gaming mode sends only the catalogue's tweaks and counts only them", async () => {
    const page = await open();
    await waitFor(() => expect(state()).toBe(AT_DEFAULT));
    const button = screen.getByRole('button', { name: 'One-Click Gaming Mode' });
    fireEvent.click(button);
    fireEvent.click(button);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    // Game Mode is already on: counted as in place, not sent.
    expect(page.bridge.callsOf('apply_tweak')).toEqual(['network-throttling', 'game-dvr'].map((tweakId) => ({ tweakId })));
    const n = page.notifications()[0];
    expect([n.type, n.title, n.message]).toEqual([
      'info',
      'Gaming Mode Applied',
      'Applied 2 of 10 tweaks; 1 already in place; 7 skipped (not available in this version). Restart recommended.',
    ]);
    // One snapshot after the run, not one per tweak.
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(2);
  });

  it('a refusal is counted and the run goes on', async () => {
    const page = await open({ bridge: (b) => b.answer('apply_tweak', (args: Record<string, unknown>) => (args.tweakId === 'game-dvr' ? Promise.reject('Access is denied.') : { success: true, message: 'ok', newValue: '1' })) });
    await waitFor(() => expect(state()).toBe(AT_DEFAULT));
    fireEvent.click(screen.getByRole('button', { name: 'One-Click Gaming Mode' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0].type).toBe('warning');
    expect(page.notifications()[0].message).toMatch(
      /^Applied 1 of 10 tweaks; 1 already in place; 7 skipped \(not available in this version\); 1 failed\. Changed: Disable Network Throttling\. Failed: .*Game DVR.* \(Access is denied\.\)\. Restart recommended\.$/,
    );
  });

  it.each([
    ['Competitive', 1, 'Applied 1 of 8 tweaks; 1 already in place; 6 skipped (not available in this version). Restart may be required.'],
    ['Balanced Gaming', 0, 'Applied 0 of 6 tweaks; 1 already in place; 5 skipped (not available in this version).'],
    ['Quality', 1, 'Applied 1 of 5 tweaks; 1 already in place; 3 skipped (not available in this version). Restart may be required.'],
  ])('profile %s sends only its %i catalogue tweaks that are not in place yet', async (name, sent, message) => {
    const page = await open();
    await waitFor(() => expect(state()).toBe(AT_DEFAULT));
    tab('Profiles');
    fireEvent.click(screen.getByRole('button', { name: `Apply Profile ${name}` }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('apply_tweak')).toHaveLength(sent);
    // A run that changed nothing is not called applied.
    const title = sent > 0 ? `${name} Profile Applied` : `${name} Profile Unchanged`;
    expect(page.notifications()[0]).toMatchObject({ type: 'info', title, message });
  });
});

describe('Gaming: tweaks and games tabs', () => {
  it('reads the catalogue each time the tab is shown; ids it lacks are not available and not counted', async () => {
    const page = await open();
    tab('Gaming Tweaks');
    await screen.findByTestId('applied-count');
    // game-mode is at its default, the recommended value; 3 of the 10 rows exist.
    expect(screen.getByTestId('applied-count').textContent).toBe('1 of 3 applied');
    expect(within(screen.getByTestId('tweak-row-game-dvr')).getByText('Turns off background game clip recording.')).toBeTruthy();
    for (const id of ['hag', 'gpu-scheduling', 'timer-resolution', 'cpu-priority', 'interrupt-steering', 'fullscreen-optimizations', 'game-bar']) {
      const button = within(screen.getByTestId(`tweak-row-${id}`)).getByRole('button') as HTMLButtonElement;
      expect([button.textContent, button.disabled]).toEqual(['Not available', true]);
    }
    expect(within(screen.getByTestId('tweak-row-game-mode')).getByText('At Windows default')).toBeTruthy();
    const reads = page.bridge.callsOf('get_available_tweaks').length;
    tab('Overview');
    tab('Gaming Tweaks');
    await screen.findByTestId('applied-count');
    expect(page.bridge.callsOf('get_available_tweaks').length).toBe(reads + 1);

    fireEvent.click(screen.getByRole('button', { name: 'Apply Disable Game DVR Recording' }));
    await waitFor(() => expect(screen.getByTestId('tweak-row-game-dvr').dataset.applied).toBe('true'));
    expect(page.notifications().at(-1)).toMatchObject({ type: 'success', title: 'Applied', message: 'Disable Game DVR Recording' });
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'game-dvr' }]);
  });

  it('without administrator rights locks only rows that need them', async () => {
    await open({ bridge: (b) => gameModeOff(b).answer('check_admin', false) });
    tab('Gaming Tweaks');
    await screen.findByTestId('applied-count');
    const usable = (id: string) => !(within(screen.getByTestId(`tweak-row-${id}`)).getByRole('button') as HTMLButtonElement).disabled;
    expect(usable('network-throttling')).toBe(false);
    expect(usable('game-dvr')).toBe(true);
    // The page once said Game Mode needs rights; the catalogue says it does not.
    expect(usable('game-mode')).toBe(true);
  });

  it('lists no games and says why; Scan Again finishes with a notice', async () => {
    const page = await open();
    tab('Installed Games');
    expect(screen.getByText('No Games Detected')).toBeTruthy();
    expect(screen.getByText(/Launcher libraries are not read/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Scan Again' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'success', title: 'Scan Complete', message: 'Game detection finished.' });
  });
});
