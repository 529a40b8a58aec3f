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
const gameModeSwitch = () => screen.getByRole('switch', { name: 'Windows Game Mode' });
const state = () => screen.getByTestId('game-mode-state').textContent;

// Game Mode as a PC where it was turned off reads it.
const gameModeOff = (b: FakeBridge) =>
  b.answer('get_tweak_status', (args: Record<string, unknown>) =>
    args.tweakId === 'game-mode'
      ? { current: '0', original: '1', recommended: '1', isApplied: false }
      : Promise.reject(`Unknown tweak: ${String(args.tweakId)}`),
  );

describe('Gaming: overview', () => {
  it('reads Game Mode from its tweak and shows the two GPU features as not available', async () => {
    const page = await open();
    await waitFor(() => expect(state()).toBe('Enabled'));
    expect(page.bridge.callsOf('get_tweak_status')).toEqual([{ tweakId: 'game-mode' }]);
    expect(screen.getByTestId('game-mode-read').textContent).toBe('Read from the registry: 1');
    expect(gameModeSwitch().getAttribute('aria-checked')).toBe('true');
    for (const [id, name] of [
      ['hag', 'Hardware-Accelerated GPU Scheduling'],
      ['gpu-scheduling', 'GPU Scheduling Optimization'],
    ]) {
      expect(screen.getByTestId(`${id}-state`).textContent).toBe('Not available');
      expect((screen.getByRole('switch', { name }) as HTMLButtonElement).disabled).toBe(true);
    }
  });

  it('turns Game Mode on through the tweak and shows what was read back', async () => {
    const page = await open({
      bridge: (b) => {
        gameModeOff(b);
        b.answer('apply_tweak', { success: true, message: "Tweak 'Enable Game Mode' applied", previousValue: '0', newValue: '1' });
      },
    });
    await waitFor(() => expect(state()).toBe('Disabled'));
    fireEvent.click(gameModeSwitch());
    await waitFor(() => expect(state()).toBe('Enabled'));
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'game-mode' }]);
    expect(screen.getByTestId('game-mode-read').textContent).toBe('Read from the registry: 1');
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['success', 'Game Mode', 'Enabled Game Mode']]);
  });

  it('turning it off restores the Windows default, which keeps Game Mode on, and says so', async () => {
    const page = await open();
    await waitFor(() => expect(state()).toBe('Enabled'));
    fireEvent.click(gameModeSwitch());
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'game-mode' }]);
    expect(page.notifications()[0]).toMatchObject({
      type: 'info',
      message: 'Restored the Windows default: Game Mode stays Enabled',
    });
    expect(state()).toBe('Enabled');
    expect(gameModeSwitch().getAttribute('aria-checked')).toBe('true');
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
    await waitFor(() => expect(gameModeSwitch().getAttribute('aria-checked')).toBe('false'));
    expect(state()).toBe('Disabled');
  });

  it('a failed read is not shown as a state, and without administrator rights the switch is locked', async () => {
    await open({ bridge: (b) => b.reject('get_tweak_status', 'registry unavailable').answer('check_admin', false) });
    await waitFor(() => expect(state()).toBe('Could not be read'));
    expect((gameModeSwitch() as HTMLButtonElement).disabled).toBe(true);
    expect(within(screen.getByTestId('feature-game-mode')).getByText('Requires Admin')).toBeTruthy();
  });

  it('Refresh reads Game Mode again', async () => {
    const page = await open();
    await waitFor(() => expect(state()).toBe('Enabled'));
    gameModeOff(page.bridge);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(state()).toBe('Disabled'));
    expect(page.bridge.callsOf('get_tweak_status')).toHaveLength(2);
  });
});

describe('Gaming: runs that carry on past failures', () => {
  const allApplied = (b: FakeBridge) => b.answer('apply_tweak', { success: true, message: 'ok', newValue: '1' });

  it.each([
    ['the recorded catalogue', undefined, ['warning', 'Gaming Mode Applied', 'Applied 3 gaming tweaks, 7 failed. Restart recommended.']],
    ['a catalogue that holds every id', allApplied, ['success', 'Gaming Mode Applied', 'Applied 10 gaming tweaks. Restart recommended.']],
  ])('one-click gaming mode on %s', async (_name, setup, expected) => {
    const page = await open({ bridge: setup });
    fireEvent.click(screen.getByRole('button', { name: 'One-Click Gaming Mode' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('apply_tweak')).toEqual(
      [
        'game-mode',
        'hag',
        'gpu-scheduling',
        'timer-resolution',
        'cpu-priority',
        'network-throttling',
        'interrupt-steering',
        'fullscreen-optimizations',
        'game-bar',
        'game-dvr',
      ].map((tweakId) => ({ tweakId })),
    );
    const n = page.notifications()[0];
    expect([n.type, n.title, n.message]).toEqual(expected);
    // Detection runs again afterwards.
    await waitFor(() => expect(page.bridge.callsOf('get_tweak_status')).toHaveLength(2));
  });

  it.each([
    ['Competitive', 8, 'warning', 'Applied 2 tweaks, 6 failed. Restart may be required.'],
    ['Balanced Gaming', 6, 'warning', 'Applied 1 tweaks, 5 failed. Restart may be required.'],
    ['Quality', 5, 'warning', 'Applied 2 tweaks, 3 failed. Restart may be required.'],
  ])('profile %s sends its %i ids and counts what failed', async (name, sent, type, message) => {
    const page = await open();
    tab('Profiles');
    fireEvent.click(screen.getByRole('button', { name: `Apply Profile ${name}` }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('apply_tweak')).toHaveLength(sent);
    expect(page.notifications()[0]).toMatchObject({ type, title: `${name} Profile Applied`, message });
  });
});

describe('Gaming: tweaks and games tabs', () => {
  it('reads every row each time the tab is shown and says what Game DVR does', async () => {
    const page = await open();
    tab('Gaming Tweaks');
    await screen.findByTestId('applied-count');
    expect(screen.getByTestId('applied-count').textContent).toBe('1 of 10 applied');
    expect(within(screen.getByTestId('tweak-row-game-dvr')).getByText('Turn off background game recording')).toBeTruthy();
    const reads = page.bridge.callsOf('get_tweak_status').length;
    tab('Overview');
    tab('Gaming Tweaks');
    expect(screen.getByRole('status', { name: 'Reading Gaming Tweaks' })).toBeTruthy();
    await screen.findByTestId('applied-count');
    expect(page.bridge.callsOf('get_tweak_status').length).toBe(reads + 10);

    fireEvent.click(screen.getByRole('button', { name: 'Apply Game DVR' }));
    await waitFor(() => expect(screen.getByTestId('tweak-row-game-dvr').dataset.applied).toBe('true'));
    expect(page.notifications().at(-1)).toMatchObject({ type: 'success', title: 'Applied', message: 'Game DVR' });
  });

  it('without administrator rights locks only rows that need them', async () => {
    await open({ bridge: (b) => b.answer('check_admin', false) });
    tab('Gaming Tweaks');
    await screen.findByTestId('applied-count');
    const usable = (id: string) => !(within(screen.getByTestId(`tweak-row-${id}`)).getByRole('button') as HTMLButtonElement).disabled;
    expect(['game-mode', 'hag', 'gpu-scheduling', 'timer-resolution', 'network-throttling', 'interrupt-steering'].map(usable)).toEqual(
      [false, false, false, false, false, false],
    );
    expect(['cpu-priority', 'fullscreen-optimizations', 'game-bar', 'game-dvr'].map(usable)).toEqual([true, true, true, true]);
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
