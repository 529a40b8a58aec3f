// @vitest-environment jsdom
import { configure, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { reply } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { TweakRecord } from '../api/types';

// Load the page's chunk once up front and give replies time to land, so a
// busy machine does not fail these tests on timing alone.
configure({ asyncUtilTimeout: 5000 });
beforeAll(() => import('./PCTweaks'), 30_000);

const catalogue = () => reply<TweakRecord[]>('get_available_tweaks');

async function open(options: Parameters<typeof renderPage>[1] = {}) {
  const page = await renderPage('/pc-tweaks', options);
  await screen.findByTestId('group-windows_performance');
  return page;
}

const card = (id: string) => screen.getByTestId(`tweak-${id}`);
const groupIds = () => screen.queryAllByTestId(/^group-/).map((g) => g.dataset.testid);

describe('PC tweaks: the catalogue', () => {
  it('lists every tweak by category in list order, the input tweaks last under their id in words', async () => {
    await open();
    expect(screen.getAllByTestId(/^tweak-/)).toHaveLength(35);
    expect(groupIds()).toEqual([
      'group-windows_performance',
      'group-gaming',
      'group-system_responsiveness',
      'group-storage',
      'group-privacy',
      'group-network',
      'group-advanced',
      'group-input',
    ]);
    const input = screen.getByTestId('group-input');
    // The catalogue lists no category "input": the heading says it in words.
    expect(within(input).getByRole('heading').textContent).toBe('Input');
    expect(within(input).getByText('15 tweaks')).toBeTruthy();
    expect(within(input).queryByTestId('category-description')).toBeNull();
    expect(within(screen.getByTestId('group-gaming')).getByTestId('category-description').textContent).toBe(
      'Game Mode, graphics preferences, and gaming-related Windows settings',
    );
    const options = Array.from(screen.getByRole('combobox', { name: 'Category' }).querySelectorAll('option'));
    expect(options.map((o) => o.value)).toEqual([
      'all',
      'windows_performance',
      'gaming',
      'system_responsiveness',
      'storage',
      'privacy',
      'network',
      'advanced',
    ]);
  });

  it.each([
    ['CPU', 'all', ['win32-priority-separation'], null],
    ['menus appear', 'all', ['menu-show-delay'], null],
    // Registry fields and explanations are not searched.
    ['Win32PrioritySeparation', 'all', ['win32-priority-separation'], null],
    ['MenuShowDelay', 'all', [], 'Try adjusting your search terms'],
    ['', 'network', ['network-throttling', 'tcp-autotuning'], null],
    ['delay', 'gaming', [], 'Try adjusting your search terms'],
  ])('search %j in %s', async (query, category, shown, emptyLine) => {
    await open();
    fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: category } });
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search tweaks' }), { target: { value: query } });
    expect(screen.queryAllByTestId(/^tweak-/).map((c) => c.dataset.testid?.slice(6))).toEqual(shown);
    if (emptyLine) {
      expect(screen.getByText('No tweaks found')).toBeTruthy();
      expect(screen.getByText(emptyLine)).toBeTruthy();
    }
  });

  it('says a category has no tweaks when the search is empty', async () => {
    await open({
      bridge: (b) => b.answer('get_available_tweaks', catalogue().filter((t) => t.category_id === 'windows_performance')),
    });
    fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: 'privacy' } });
    expect(screen.getByText('No tweaks available for the selected category')).toBeTruthy();
  });

  it('keeps the one expanded card expanded while it is filtered out and back in', async () => {
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Reduce Menu Show Delay details' }));
    const details = await screen.findByTestId('details-menu-show-delay');
    expect(within(details).getByTestId('registry-Path').textContent).toBe('HKCU\\Control Panel\\Desktop');
    expect(within(details).getByTestId('registry-Current').textContent).toBe('400');
    const toggle = (name: string) => screen.getByRole('button', { name: `${name} details` });
    fireEvent.click(toggle('Remove Startup Delay'));
    expect(toggle('Reduce Menu Show Delay').getAttribute('aria-expanded')).toBe('false');
    expect(toggle('Remove Startup Delay').getAttribute('aria-expanded')).toBe('true');
    fireEvent.click(toggle('Remove Startup Delay'));
    fireEvent.click(toggle('Reduce Menu Show Delay'));

    const search = screen.getByRole('searchbox', { name: 'Search tweaks' });
    fireEvent.change(search, { target: { value: 'game' } });
    expect(screen.queryByTestId('tweak-menu-show-delay')).toBeNull();
    fireEvent.change(search, { target: { value: '' } });
    expect(toggle('Reduce Menu Show Delay').getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByTestId('details-menu-show-delay')).toBeTruthy();
  });

  it('reports a failed load with the command text and keeps what it held', async () => {
    const page = await open();
    page.bridge.reject('get_tweak_categories', 'database is locked');
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'error', title: 'Failed to load tweaks', message: 'database is locked' });
    expect(screen.getAllByTestId(/^tweak-/)).toHaveLength(35);
  });

  it('says a first load failed where the list would be, not that there are no tweaks', async () => {
    const page = await renderPage('/pc-tweaks', { bridge: (b) => b.reject('get_available_tweaks', 'Access is denied.') });
    const failure = await screen.findByTestId('catalogue-failure');
    expect(failure.textContent).toContain('Access is denied.');
    expect(screen.queryByText('No tweaks found')).toBeNull();
    page.bridge.answer('get_available_tweaks', reply('get_available_tweaks'));
    fireEvent.click(within(failure).getByRole('button', { name: 'Retry' }));
    await screen.findByTestId('tweak-menu-show-delay');
    expect(screen.queryByTestId('catalogue-failure')).toBeNull();
  });
});

describe('PC tweaks: apply and restore', () => {
  it('applies with the recommended value and shows the value read back; restore brings the default back', async () => {
    const page = await open({
      bridge: (b) =>
        b.answer('apply_tweak', () => {
          b.setTweakValue('menu-show-delay', '0');
          return { success: true, message: "Tweak 'Reduce Menu Show Delay' applied", previousValue: '400', newValue: '0' };
        }),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }));
    await waitFor(() => expect(card('menu-show-delay').dataset.applied).toBe('true'));
    expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'menu-show-delay' }]);
    fireEvent.click(screen.getByRole('button', { name: 'Reduce Menu Show Delay details' }));
    expect((await screen.findByTestId('details-menu-show-delay')).textContent).toContain('Restore Windows Default');
    expect(within(screen.getByTestId('details-menu-show-delay')).getByTestId('registry-Current').textContent).toBe('0');

    fireEvent.click(screen.getByRole('button', { name: 'Restore Windows Default Reduce Menu Show Delay' }));
    await waitFor(() => expect(card('menu-show-delay').dataset.applied).toBe('false'));
    expect(within(screen.getByTestId('details-menu-show-delay')).getByTestId('registry-Current').textContent).toBe('400');
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['success', 'Tweak Applied', 'Reduce Menu Show Delay has been applied successfully.'],
      ['success', 'Tweak Restored', 'Reduce Menu Show Delay has been restored to its Windows default (400).'],
    ]);
  });

  it('shows NotSet under Windows Default and, after a restore that deleted the value, under Current', async () => {
    const page = await open({
      bridge: (b) =>
        b.answer(
          'get_available_tweaks',
          catalogue().map((t) => (t.id === 'startup-delay' ? { ...t, current_value: '0', is_applied: true } : t)),
        ),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Remove Startup Delay details' }));
    const details = await screen.findByTestId('details-startup-delay');
    expect(within(details).getByTestId('registry-Windows Default').textContent).toBe('NotSet');
    fireEvent.click(screen.getByRole('button', { name: 'Restore Remove Startup Delay' }));
    await waitFor(() => expect(within(details).getByTestId('registry-Current').textContent).toBe('NotSet'));
    expect(page.bridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'startup-delay' }]);
  });

  it.each([
    ['a refusal', (b: import('../../tests/unit/support/fakeBridge').FakeBridge) => b.reject('apply_tweak', 'Access is denied.'), 'Access is denied.', '400'],
    [
      'a read-back mismatch, showing what the registry now holds',
      (b: import('../../tests/unit/support/fakeBridge').FakeBridge) =>
        b.answer('apply_tweak', {
          success: false,
          message: "Tweak 'Reduce Menu Show Delay' written but verification read a different value",
          previousValue: '400',
          newValue: '200',
        }),
      "Tweak 'Reduce Menu Show Delay' written but verification read a different value",
      '200',
    ],
  ])('reports %s with the command text and leaves the tweak not applied', async (_name, setup, text, current) => {
    const page = await open({ bridge: setup });
    fireEvent.click(screen.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications()[0]).toMatchObject({ type: 'error', title: 'Failed to Apply', message: text });
    expect(card('menu-show-delay').dataset.applied).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'Reduce Menu Show Delay details' }));
    expect(within(await screen.findByTestId('details-menu-show-delay')).getByTestId('registry-Current').textContent).toBe(current);
  });

  it('marks busy cards by tweak id: one ending never frees another', async () => {
    const pending = new Map<string, (v: unknown) => void>();
    await open({
      bridge: (b) =>
        b.answer(
          'apply_tweak',
          (args: Record<string, unknown>) => new Promise((resolve) => pending.set(String(args.tweakId), resolve)),
        ),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }));
    fireEvent.click(screen.getByRole('button', { name: 'Apply Remove Startup Delay' }));
    await waitFor(() => expect(pending.size).toBe(2));
    expect(card('menu-show-delay').dataset.busy).toBe('true');
    expect(card('startup-delay').dataset.busy).toBe('true');
    expect(within(card('startup-delay')).getByRole('button', { name: 'Apply Remove Startup Delay' }).getAttribute('aria-busy')).toBe('true');

    pending.get('menu-show-delay')!({ success: true, message: 'ok', previousValue: '400', newValue: '0' });
    await waitFor(() => expect(card('menu-show-delay').dataset.busy).toBe('false'));
    expect(card('startup-delay').dataset.busy).toBe('true');
    expect((within(card('startup-delay')).getByRole('button', { name: 'Apply Remove Startup Delay' }) as HTMLButtonElement).disabled).toBe(true);
    pending.get('startup-delay')!({ success: true, message: 'ok', previousValue: 'NotSet', newValue: '0' });
    await waitFor(() => expect(card('startup-delay').dataset.busy).toBe('false'));
  });

  it('without administrator rights locks only applies that need them, and says why', async () => {
    const page = await open({ bridge: (b) => b.setTweakValue('game-dvr', '0').answer('check_admin', false) });
    await screen.findByTestId('limited-badge');
    const locked = screen.getByRole('button', { name: 'Apply Optimise CPU Scheduling' }) as HTMLButtonElement;
    expect(locked.disabled).toBe(true);
    expect(within(card('win32-priority-separation')).getByText(/Needs administrator rights/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }));
    await waitFor(() => expect(page.bridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'menu-show-delay' }]));
    // A restore is never blocked in the page (the native side decides).
    fireEvent.click(screen.getByRole('button', { name: 'Restore Disable Game DVR Recording' }));
    await waitFor(() => expect(page.bridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'game-dvr' }]));
  });

  it.each([
    ['game-mode', 'Enable Game Mode'],
    ['mouse-sensitivity', 'Mouse Pointer Speed'],
    ['mouse-reset', 'Reset Mouse Settings'],
  ])('%s is at its Windows default, which is the recommended value: no Restore is offered', async (id) => {
    const page = await open();
    expect(within(card(id)).getByText('At Windows default')).toBeTruthy();
    expect(within(card(id)).queryByRole('button', { name: /^Restore / })).toBeNull();
    expect(page.bridge.callsOf('restore_tweak')).toEqual([]);
  });
});
