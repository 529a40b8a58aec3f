// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { reply, type FakeBridge } from '../../tests/unit/support/fakeBridge';
import { historyAnswer, historyRow } from '../../tests/unit/support/historyRow';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { DatabaseExport } from '../api/types';
import { RESTORE_POINT_NAME_NEEDED, RESTORE_POINT_PROMPT, WINDOWS_POINT_CREATED } from '../features/history/restoreCentre.data';

// Each case renders the whole app; on a machine busy with builds that can
// take seconds, which is slowness, not a fault. The page's chunk is loaded
// once up front, so the first case does not wait past the loading screen.
vi.setConfig({ testTimeout: 20_000 });
beforeAll(() => import('./RestoreCentre'), 30_000);

const row = historyRow;

const rows = [
  row({ id: 'r1', rolled_back: 1, tweak_id: 'startup-delay', name: 'Startup Delay', new_value: 'NotSet', previous_value: '0' }),
  row({ id: 'r2' }),
  row({ id: 'r3', tweak_id: 'game-mode', name: 'Game Mode', category: 'gaming', success: 0, error_message: 'Access is denied.' }),
  row({ id: 'r4', tweak_id: 'telemetry-level', name: 'Telemetry', category: 'privacy', success: 0 }),
];

const withPoints = (points: Record<string, unknown>[]): DatabaseExport => {
  const exported = reply<DatabaseExport>('export_database');
  exported.restore_points = points;
  return exported;
};

const point = (id: string, name: string, created_at: number) => ({
  id,
  name,
  created_at,
  // What older points hold: the page must not repeat it.
  description: 'Automatic Quillbright snapshot',
  tweak_snapshot: '[{"id":"game-mode","value":"1"},{"id":"startup-delay","value":"NotSet"}]',
  is_system_restore_point: 0,
  system_restore_point_sequence: null,
  system_state: null,
});

async function openCentre(options: { bridge?: (b: FakeBridge) => void; confirm?: boolean[]; prompt?: (string | null)[] } = {}) {
  const page = await renderPage('/restore-centre', {
    bridge: (b) => {
      b.answer('get_optimisation_history', historyAnswer(rows));
      // The machine holds what the newest menu row left.
      b.setTweakValue('menu-show-delay', '0');
      options.bridge?.(b);
    },
    dialogs: { confirm: options.confirm, prompt: options.prompt },
  });
  await waitFor(() => expect(screen.queryByRole('status', { name: 'Loading history' })).toBeNull());
  return page;
}

// Loads of the history: each asks for the newest rows and the counters.
const pageLoads = (page: { bridge: FakeBridge }) => page.bridge.callsOf('get_optimisation_history').filter((a) => a.counts !== true).length;

const rowsShown = () => screen.getAllByTestId('history-row').map((r) => r.dataset.status);

describe('history tab', () => {
  it('shows each row by its status; only applied rows offer a rollback', async () => {
    await openCentre();
    expect(screen.getByRole('tab', { name: 'History (4)' })).toBeTruthy();
    expect(rowsShown()).toEqual(['rolled-back', 'success', 'failed', 'failed']);
    const all = screen.getAllByTestId('history-row');
    expect(all.map((r) => within(r).getByTestId('history-status').textContent)).toEqual(['Rolled Back', 'Applied', 'Failed', 'Failed']);
    expect(all.map((r) => within(r).queryByRole('button', { name: /^Rollback/ }) !== null)).toEqual([false, true, false, false]);

    fireEvent.click(within(all[2]).getByRole('button', { name: 'Game Mode details' }));
    expect(within(all[2]).getByText('Error Details')).toBeTruthy();
    expect(within(all[2]).getByText('Access is denied.')).toBeTruthy();
    fireEvent.click(within(all[3]).getByRole('button', { name: 'Telemetry details' }));
    expect(within(all[2]).queryByText('Error Details')).toBeNull();
    expect(within(all[3]).queryByText('Error Details')).toBeNull();
    expect(within(all[3]).getByText('Previous Value')).toBeTruthy();
  });

  it.each([
    ['a search on the category', { search: 'gaming' }, ['failed']],
    ['a search that matches nothing', { search: 'zzz' }, []],
    ['the failed filter', { result: 'failed' }, ['failed', 'failed']],
    ['the success filter', { result: 'success' }, ['success']],
    ['a category', { category: 'windows_performance' }, ['rolled-back', 'success']],
  ])('%s', async (_name, f: { search?: string; result?: string; category?: string }, expected) => {
    await openCentre();
    if (f.search) fireEvent.change(screen.getByRole('searchbox', { name: 'Search operations' }), { target: { value: f.search } });
    if (f.result) fireEvent.change(screen.getByRole('combobox', { name: 'Result' }), { target: { value: f.result } });
    if (f.category) fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: f.category } });
    expect(screen.queryAllByTestId('history-row').map((r) => r.dataset.status)).toEqual(expected);
    expect(screen.getByRole('tab', { name: 'History (4)' })).toBeTruthy();
    expect(screen.getByRole('searchbox', { name: 'Search operations' })).toBeTruthy();
  });

  it('a value a restore point put back is a Restored row that can be rolled back, until a rollback undoes it', async () => {
    await openCentre({
      bridge: (b) =>
        b.answer('get_optimisation_history', historyAnswer([
          row({ id: 'put', tweak_id: 'game-mode', name: 'Game Mode', rolled_back_at: 1_700_000_300, timestamp: 1_700_000_300 }),
          row({ id: 'back', tweak_id: 'game-mode', name: 'Game Mode', rolled_back: 1, rolled_back_at: 1_700_000_200, timestamp: 1_700_000_200, undoes_id: 'old-put' }),
          row({ id: 'old-put', tweak_id: 'game-mode', name: 'Game Mode', rolled_back_at: 1_700_000_100, timestamp: 1_700_000_100 }),
        ])),
    });
    const all = screen.getAllByTestId('history-row');
    expect(rowsShown()).toEqual(['restored', 'rolled-back', 'restored']);
    expect(all.map((r) => within(r).getByTestId('history-status').textContent)).toEqual(['Restored', 'Rolled Back', 'Restored']);
    expect(all[0].textContent).toContain("restored to the restore point's value");
    expect(all.map((r) => within(r).queryByRole('button', { name: /^Rollback/ }) !== null)).toEqual([true, false, false]);
    expect(within(all[2]).getByTestId('rolled-back-note')).toBeTruthy();
    fireEvent.change(screen.getByRole('combobox', { name: 'Result' }), { target: { value: 'restored' } });
    expect(rowsShown()).toEqual(['restored', 'restored']);
  });

  it('an applied row undone by a later rollback says so and offers no second rollback', async () => {
    await openCentre({
      bridge: (b) =>
        b.answer('get_optimisation_history', historyAnswer([
          row({ id: 'undo', rolled_back: 1, timestamp: 1_700_000_100, undoes_id: 'applied' }),
          row({ id: 'applied' }),
          row({ id: 'other', tweak_id: 'game-mode', name: 'Game Mode' }),
        ])),
    });
    const all = screen.getAllByTestId('history-row');
    expect(all.map((r) => within(r).queryByRole('button', { name: /^Rollback/ }) !== null)).toEqual([false, false, true]);
    expect(within(all[1]).getByTestId('rolled-back-note').textContent).toBe('Rolled back');
    expect(within(all[1]).getByTestId('history-status').textContent).toBe('Applied');
  });

  it('a filter that leaves nothing says so', async () => {
    await openCentre();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search operations' }), { target: { value: 'zzz' } });
    expect(screen.getByRole('status').textContent).toBe('No operations match the search and filters.');
  });

  it('an empty history shows the empty state', async () => {
    await openCentre({ bridge: (b) => b.answer('get_optimisation_history', historyAnswer([])) });
    expect(screen.getByText('No History')).toBeTruthy();
    expect(screen.queryByRole('searchbox')).toBeNull();
  });

  it('a failed load says why', async () => {
    const page = await openCentre({ bridge: (b) => b.reject('get_optimisation_history', 'database is locked') });
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['error', 'Failed to load history', 'database is locked']]);
    // Not read is not empty: no "No History" claim, and a way to ask again.
    expect(screen.queryByText('No History')).toBeNull();
    expect(screen.getByRole('alert').textContent).toContain('History could not be read');
    expect(screen.getByRole('alert').textContent).toContain('database is locked');
    page.bridge.answer('get_optimisation_history', historyAnswer(rows));
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(screen.getAllByTestId('history-row')).toHaveLength(4));
  });
});

describe('rollback', () => {
  it('Cancel sends nothing', async () => {
    const page = await openCentre({ confirm: [false] });
    fireEvent.click(screen.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' }));
    await waitFor(() => expect(page.asked.confirm).toEqual(['Roll "Reduce Menu Show Delay" back to the value it had before this change (400)?']));
    await page.flush();
    expect(page.bridge.callsOf('restore_tweak')).toEqual([]);
    expect(page.notifications()).toEqual([]);
  });

  it('OK rolls back to the value the row found, shows the command message and loads again; the button waits for the call', async () => {
    const page = await openCentre({ confirm: [true, true] });
    const restore = page.bridge.defer('restore_tweak');
    const button = screen.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' }) as HTMLButtonElement;
    fireEvent.click(button);
    await restore.invoked;
    expect(button.disabled).toBe(true);
    fireEvent.click(button);
    const loadsBefore = pageLoads(page);
    restore.resolve(reply('restore_tweak:menu-show-delay'));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'menu-show-delay', historyId: 'r2' }]);
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['success', 'Rolled Back', "Tweak 'Reduce Menu Show Delay' restored to Windows default"],
    ]);
    await waitFor(() => expect(pageLoads(page)).toBe(loadsBefore + 1));
    await waitFor(() => expect(button.disabled).toBe(false));
  });

  it('a refusal shows the command text', async () => {
    const page = await openCentre({ confirm: [true], bridge: (b) => b.reject('restore_tweak', 'Access is denied.') });
    fireEvent.click(screen.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['error', 'Rollback Failed', 'Access is denied.']]);
  });
});

describe('rollback read at the click', () => {
  const KERNEL = 'kernel-harden-disable';
  const KERNEL_NAME = 'Disable Kernel Structure Protection (KASLR)';

  it('names the later change the rollback also undoes, as the history and the registry read now', async () => {
    const later = row({ id: 'later', previous_value: '0', new_value: '200', rolled_back_at: 1_700_000_500, timestamp: 1_700_000_500 });
    const page = await openCentre({ confirm: [false] });
    // Since the list was read: a restore point put 200 back.
    page.bridge.answer('get_optimisation_history', historyAnswer([later, ...rows]));
    page.bridge.setTweakValue('menu-show-delay', '200');
    fireEvent.click(screen.getAllByRole('button', { name: 'Rollback Reduce Menu Show Delay' })[0]);
    await waitFor(() => expect(page.asked.confirm).toHaveLength(1));
    expect(page.asked.confirm[0]).toBe(
      'Roll "Reduce Menu Show Delay" back to the value it had before this change (400)?\n\n' +
        `It has changed since: it reads 200 now, set by a later change (put back from a restore point ${new Date(1_700_000_500_000).toLocaleString()}: 0 → 200), and this rollback undoes that too.`,
    );
    await page.flush();
    expect(page.bridge.callsOf('restore_tweak')).toEqual([]);
  });

  it.each([
    ['changed outside the history', '5', 'It has changed since: it reads 5 now, changed outside this history, and this rollback undoes that too.'],
    ['already back at its earlier value', '400', 'It already reads 400, the value it had before this change, so nothing will be written.'],
  ])('says when the value was %s', async (_name, now, line) => {
    const page = await openCentre({ confirm: [false] });
    page.bridge.setTweakValue('menu-show-delay', now);
    fireEvent.click(screen.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' }));
    await waitFor(() => expect(page.asked.confirm).toHaveLength(1));
    expect(page.asked.confirm[0].split('\n\n')[1]).toBe(line);
  });

  it('a row rolled back meanwhile in another window is not sent again', async () => {
    const page = await openCentre({ confirm: [true] });
    page.bridge.answer('get_optimisation_history', historyAnswer([row({ id: 'undo', rolled_back: 1, new_value: '400', previous_value: '0', undoes_id: 'r2', timestamp: 1_700_000_900 }), ...rows]));
    fireEvent.click(screen.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.asked.confirm).toEqual([]);
    expect(page.bridge.callsOf('restore_tweak')).toEqual([]);
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['info', 'Already Rolled Back', 'This change of Reduce Menu Show Delay was already rolled back, so nothing was sent.'],
    ]);
    // The list now shows it so.
    await waitFor(() => expect(screen.queryAllByRole('button', { name: 'Rollback Reduce Menu Show Delay' })).toHaveLength(0));
  });

  it('a rollback that finds the earlier value in place says so', async () => {
    const page = await openCentre({
      confirm: [true],
      bridge: (b) =>
        b.answer('restore_tweak', {
          success: true,
          message: "Tweak 'Reduce Menu Show Delay' was already at its earlier value (400); nothing was changed",
          previousValue: '400',
          newValue: '400',
        }),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['info', 'Already at Earlier Value', "Tweak 'Reduce Menu Show Delay' was already at its earlier value (400); nothing was changed"],
    ]);
  });

  // Putting a high-risk tweak's applied value back applies it: the risk
  // question comes after the page's own, and Cancel there sends nothing.
  it.each([
    [
      'a rollback of the row that removed it',
      (b: FakeBridge) =>
        b.answer('get_optimisation_history', historyAnswer([row({ id: 'k', tweak_id: KERNEL, name: KERNEL_NAME, category: 'advanced', previous_value: '1', new_value: 'NotSet', rolled_back_at: 1_700_000_000 })])),
      async () => {
        fireEvent.click(screen.getByRole('button', { name: `Rollback ${KERNEL_NAME}` }));
      },
      'restore_tweak',
    ],
    [
      'a restore of a point that holds it applied',
      (b: FakeBridge) =>
        b.answer('export_database', withPoints([{ ...point('p', 'Kernel off', 100), tweak_snapshot: `[{"id":"${KERNEL}","value":"1"},{"id":"game-mode","value":"1"}]` }])),
      async () => {
        fireEvent.click(screen.getByRole('tab', { name: 'Restore Points (1)' }));
        fireEvent.click(screen.getByRole('button', { name: 'Restore Kernel off' }));
      },
      'restore_from_point',
    ],
  ])('%s asks the risk question first', async (_name, bridge, start, command) => {
    const page = await openCentre({ confirm: [true, false, true, true], bridge });
    await start();
    await waitFor(() => expect(page.asked.confirm).toHaveLength(2));
    await page.flush();
    expect(page.asked.confirm[1]).toMatch(new RegExp(`^${KERNEL_NAME.replace(/[()]/g, '\\$&')}\nHigh risk`));
    expect(page.asked.confirm[1]).toContain('which reads not set now');
    expect(page.bridge.callsOf(command)).toEqual([]);
    await start();
    await waitFor(() => expect(page.bridge.callsOf(command)).toHaveLength(1));
    expect(page.asked.confirm).toHaveLength(4);
  });

  // Unread, the values cannot tell whether a high-risk value would be
  // written: nothing is sent, and the notice says why.
  it.each([
    ['a rollback', 'Rollback Failed', async () => fireEvent.click(screen.getByRole('button', { name: 'Rollback Reduce Menu Show Delay' }))],
    [
      'a restore',
      'Restore Failed',
      async () => {
        fireEvent.click(screen.getByRole('tab', { name: 'Restore Points (1)' }));
        fireEvent.click(screen.getByRole('button', { name: 'Restore Kernel off' }));
      },
    ],
  ])('%s with the tweaks unreadable sends nothing', async (_name, title, start) => {
    const page = await openCentre({
      confirm: [true],
      bridge: (b) => b.answer('export_database', withPoints([{ ...point('p', 'Kernel off', 100), tweak_snapshot: `[{"id":"${KERNEL}","value":"1"}]` }])),
    });
    page.bridge.reject('get_available_tweaks', 'registry unavailable');
    await start();
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([
      ['error', title, 'The tweaks could not be read, so nothing was sent: registry unavailable'],
    ]);
    expect(page.bridge.callsOf('restore_tweak')).toEqual([]);
    expect(page.bridge.callsOf('restore_from_point')).toEqual([]);
  });

  it('a restore that writes no high-risk applied value asks only its own question', async () => {
    const page = await openCentre({
      confirm: [true],
      bridge: (b) =>
        b
          .setTweakValue(KERNEL, '1')
          .answer('export_database', withPoints([{ ...point('p', 'Kernel off', 100), tweak_snapshot: `[{"id":"${KERNEL}","value":"1"}]` }])),
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Restore Points (1)' }));
    fireEvent.click(screen.getByRole('button', { name: 'Restore Kernel off' }));
    await waitFor(() => expect(page.bridge.callsOf('restore_from_point')).toHaveLength(1));
    expect(page.asked.confirm).toHaveLength(1);
  });
});

describe('restore points', () => {
  it('lists the stored points newest first and restores one after asking', async () => {
    const page = await openCentre({
      confirm: [false, true],
      bridge: (b) =>
        b
          .answer('export_database', withPoints([point('old', 'Before drivers', 100), point('new', 'Before gaming', 200)]))
          .answer('restore_from_point', { success: false, restored: 34, failed: 1, message: '34 tweaks restored, 1 failed' }),
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Restore Points (2)' }));
    expect(screen.getAllByTestId('restore-point-name').map((n) => n.textContent)).toEqual(['Before gaming', 'Before drivers']);
    // The user named each point: none is called automatic.
    expect(screen.getAllByTestId('restore-point-line')[0].textContent).toContain('Snapshot of 2 tweak values');
    expect(screen.getByTestId('restore-points').textContent).not.toMatch(/automatic/i);

    fireEvent.click(screen.getByRole('button', { name: 'Restore Before gaming' }));
    await waitFor(() => expect(page.asked.confirm).toHaveLength(1));
    await page.flush();
    expect(page.bridge.callsOf('restore_from_point')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Restore Before gaming' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('restore_from_point')).toEqual([{ pointId: 'new' }]);
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual([['warning', 'Restore Incomplete', '34 tweaks restored, 1 failed']]);
    // The values it wrote back are rows of the history now.
    await waitFor(() => expect(pageLoads(page)).toBeGreaterThan(1));
  });

  it('with none stored the tab shows its empty state', async () => {
    await openCentre({ bridge: (b) => b.answer('export_database', withPoints([])) });
    fireEvent.click(screen.getByRole('tab', { name: 'Restore Points (0)' }));
    expect(screen.getByText('No Restore Points')).toBeTruthy();
  });

  it.each([
    ['Cancel', null, []],
    ['an empty name', '', [['warning', RESTORE_POINT_NAME_NEEDED.title, RESTORE_POINT_NAME_NEEDED.message]]],
    ['a blank name', '   ', [['warning', RESTORE_POINT_NAME_NEEDED.title, RESTORE_POINT_NAME_NEEDED.message]]],
  ])('%s sends nothing', async (_name, answer, notices) => {
    const page = await openCentre({ prompt: [answer] });
    fireEvent.click(screen.getByRole('button', { name: 'Create Restore Point' }));
    await waitFor(() => expect(page.asked.prompt).toEqual([RESTORE_POINT_PROMPT]));
    await page.flush();
    expect(page.bridge.callsOf('create_restore_point')).toEqual([]);
    // A blank name says what is needed; Cancel says nothing.
    expect(page.notifications().map((n) => [n.type, n.title, n.message])).toEqual(notices);
  });

  it.each([
    ['Windows made a checkpoint', { success: true, id: 'x', message: WINDOWS_POINT_CREATED }, ['success', 'Restore Point Created', WINDOWS_POINT_CREATED]],
    [
      'Windows made none',
      { success: true, id: 'x', message: 'Snapshot saved (Windows System Restore unavailable or disabled)' },
      ['warning', 'Windows Restore Point Not Created', 'Snapshot saved (Windows System Restore unavailable or disabled)'],
    ],
    ['the command failed', 'database is locked', ['error', 'Error', 'database is locked']],
  ])('creating when %s', async (_name, answer, notice) => {
    const page = await openCentre({
      prompt: ['Before gaming'],
      bridge: (b) => (typeof answer === 'string' ? b.reject('create_restore_point', answer) : b.answer('create_restore_point', answer)),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Create Restore Point' }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('create_restore_point')).toEqual([{ name: 'Before gaming' }]);
    const n = page.notifications()[0];
    expect([n.type, n.title, n.message]).toEqual(notice);
  });

  it('both create buttons stay disabled while one creation runs', async () => {
    const page = await openCentre({ prompt: ['One', 'Two'] });
    const create = page.bridge.defer('create_restore_point');
    fireEvent.click(screen.getByRole('button', { name: 'Create Restore Point' }));
    await create.invoked;
    fireEvent.click(screen.getByRole('tab', { name: /^Restore Points/ }));
    const buttons = screen.getAllByRole('button', { name: 'Create Restore Point' }) as HTMLButtonElement[];
    expect(buttons.map((b) => b.disabled)).toEqual([true, true]);
    fireEvent.click(buttons[1]);
    create.resolve(reply('create_restore_point'));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.asked.prompt).toHaveLength(1);
    expect(page.bridge.callsOf('create_restore_point')).toHaveLength(1);
    await waitFor(() => expect(buttons.every((b) => !b.disabled)).toBe(true));
  });
});
