// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fakeBridge, reply } from '../../../tests/unit/support/fakeBridge';
import type { TweakRecord } from '../../api/types';
import { resetAppStore, useAppStore } from '../../store/appStore';
import { QuillbrightProvider } from '../../store/QuillbrightContext';
import { resetSnapshotStore } from '../../store/snapshotStore';
import TweakListCard from './TweakListCard';
import { appliedCount, CATALOGUE_ALIASES, runnableIds } from './tweakRules';
import { runNotice } from './runNotice';
import { loadTweaks, resetTweakStore, runTweaks, useTweakStore } from './tweakStore';

const recorded = () => new Map(reply<TweakRecord[]>('get_available_tweaks').map((t) => [t.id, t]));

beforeEach(() => {
  fakeBridge.reset();
  resetAppStore();
  resetSnapshotStore();
  resetTweakStore();
});
afterEach(cleanup);

describe('catalogue rules', () => {
  it('every alias names a tweak the catalogue has, and no page id that already is one', () => {
    const catalogue = recorded();
    for (const [pageId, tweakId] of Object.entries(CATALOGUE_ALIASES)) {
      expect(catalogue.has(tweakId), tweakId).toBe(true);
      expect(catalogue.has(pageId), pageId).toBe(false);
    }
  });

  it.each([
    ['ids it lacks are left out', ['hag', 'game-dvr', 'timer-resolution'], ['game-dvr']],
    ['a page\'s own name for a catalogue tweak is no run id', ['network-throttling-index', 'network-throttling', 'mouse-fix'], ['network-throttling']],
    ['a catalogue id runs once', ['game-dvr', 'game-dvr'], ['game-dvr']],
    ['nothing known, nothing run', ['scheduler', 'core-parking'], []],
  ])('%s', (_name, ids, expected) => {
    expect(runnableIds(recorded(), ids)).toEqual(expected);
  });

  it('counts only what exists: applied where the registry holds the recommended value', () => {
    // game-mode reads 1 (its default and recommended value); the others are off.
    expect(appliedCount(recorded(), ['game-mode', 'game-dvr', 'hag', 'cpu-priority'])).toEqual({ applied: 1, available: 2 });
  });
});

describe('runs of several tweaks', () => {
  async function run(ids: string[], stopOnFailure: boolean) {
    useAppStore.setState({ isAdmin: true });
    return runTweaks(ids, true, { stopOnFailure, subject: 'Profile' });
  }

  // The run rules themselves are held to the shared table (runPlan.test.ts);
  // here, what a run says of the refusals it met.
  it('carries on past refusals and counts them, keeping the first text, with one snapshot after the run', async () => {
    fakeBridge.answer('apply_tweak', (args: Record<string, unknown>) =>
      args.tweakId === 'game-dvr'
        ? { success: false, message: "Tweak 'Game DVR' written but verification read a different value" }
        : args.tweakId === 'menu-show-delay'
          ? Promise.reject('Access is denied.')
          : { success: true, message: `${args.tweakId} ok`, newValue: '1' },
    );
    const out = await run(['game-mode', 'hag', 'game-dvr', 'menu-show-delay', 'large-system-cache'], false);
    expect(out).toMatchObject({
      total: 5,
      applied: 1,
      failed: 2,
      unknown: 1,
      inPlace: 1,
      failures: [
        { tweakId: 'game-dvr', name: 'Disable Game DVR Recording', message: "Tweak 'Game DVR' written but verification read a different value" },
        { tweakId: 'menu-show-delay', name: 'Reduce Menu Show Delay', message: 'Access is denied.' },
      ],
      firstError: "Tweak 'Game DVR' written but verification read a different value",
      firstFailedId: 'game-dvr',
      lastMessage: 'large-system-cache ok',
      declined: false,
      changedNames: ['Large System Cache'],
      notTriedNames: [],
    });
    expect(fakeBridge.callsOf('apply_tweak').map((a) => a.tweakId)).toEqual(['game-dvr', 'menu-show-delay', 'large-system-cache']);
    // One snapshot for the whole run, after it.
    expect(fakeBridge.callsOf('get_system_info')).toHaveLength(1);
  });

  it('a run stopped at a failure names what it never tried', async () => {
    fakeBridge.reject('apply_tweak', 'Access is denied.');
    const out = await run(['game-dvr', 'menu-show-delay'], true);
    expect(runNotice(out, 'Profile').message).toBe(
      'Applied 0 of 2 tweaks; 1 failed; 1 not tried after the failure. Failed: Disable Game DVR Recording (Access is denied.). Not tried: Reduce Menu Show Delay.',
    );
  });

  it('an entry another window put in place since the read is counted in place, not applied', async () => {
    fakeBridge.answer('apply_tweak', (args: Record<string, unknown>) => ({
      success: true,
      message: `Tweak '${String(args.tweakId)}' was already applied; nothing was changed`,
      previousValue: '0',
      newValue: '0',
    }));
    const out = await run(['game-dvr'], false);
    expect(out).toMatchObject({ applied: 0, inPlace: 1, failed: 0, changedNames: [] });
  });

  it('a run where nothing changed asks for no snapshot', async () => {
    fakeBridge.reject('apply_tweak', 'Access is denied.');
    await run(['game-dvr'], false);
    expect(fakeBridge.callsOf('get_system_info')).toEqual([]);
  });

  it('a failed catalogue read keeps the catalogue held and says why', async () => {
    await loadTweaks();
    fakeBridge.reject('get_available_tweaks', 'registry unavailable');
    await loadTweaks();
    expect(useTweakStore.getState().error).toBe('registry unavailable');
    expect(useTweakStore.getState().catalogue.size).toBe(35);
  });
});

describe('a card of tweak rows', () => {
  // The catalogue's entries are named and judged by it; a page's own word
  // (here a claim that Game Mode needs rights) counts only for an entry the
  // catalogue lacks.
  const rows = [
    { id: 'game-mode', name: 'Game Mode', requiresAdmin: true },
    { id: 'menu-show-delay' },
    { id: 'win32-priority-separation' },
    { id: 'hag', name: 'HAGS', description: 'd3', requiresRestart: true },
  ];

  async function mount(admin: boolean) {
    fakeBridge.answer('check_admin', admin);
    render(
      <QuillbrightProvider>
        <TweakListCard title="Gaming Tweaks" entries={rows} />
      </QuillbrightProvider>,
    );
    await screen.findByTestId('applied-count');
    await waitFor(() => expect(useAppStore.getState().aiStatus).toBe('ready'));
  }

  it('reads the catalogue once; an id it lacks is disabled, says why and is not counted', async () => {
    await mount(true);
    expect(fakeBridge.callsOf('get_available_tweaks')).toHaveLength(1);
    expect(fakeBridge.callsOf('get_tweak_status')).toEqual([]);
    expect(screen.getByTestId('applied-count').textContent).toBe('1 of 3 applied');
    const hag = screen.getByTestId('tweak-row-hag');
    expect(hag.dataset.state).toBe('unavailable');
    expect((screen.getByRole('button', { name: 'Not available' }) as HTMLButtonElement).disabled).toBe(true);
    expect(hag.textContent).toContain('This version of Quillbright cannot change this setting.');
  });

  it('applies and reverts by what the registry reads back, and a double click sends one command', async () => {
    await mount(true);
    const slow = fakeBridge.defer('apply_tweak');
    const apply = screen.getByRole('button', { name: 'Apply Reduce Menu Show Delay' });
    fireEvent.click(apply);
    fireEvent.click(apply);
    await slow.invoked;
    // The machine holds what the apply wrote.
    fakeBridge.setTweakValue('menu-show-delay', '0');
    slow.resolve({ success: true, message: 'ok', previousValue: '400', newValue: '0' });
    await waitFor(() => expect(screen.getByTestId('tweak-row-menu-show-delay').dataset.applied).toBe('true'));
    fireEvent.click(screen.getByRole('button', { name: 'Revert Reduce Menu Show Delay' }));
    await waitFor(() => expect(screen.getByTestId('tweak-row-menu-show-delay').dataset.applied).toBe('false'));
    expect(fakeBridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'menu-show-delay' }]);
    expect(fakeBridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'menu-show-delay' }]);
    expect(useAppStore.getState().notifications.map((n) => [n.type, n.title, n.message])).toEqual([
      ['success', 'Applied', 'Reduce Menu Show Delay'],
      ['success', 'Reverted', 'Reduce Menu Show Delay restored to its Windows default (400)'],
    ]);
  });

  // After every answer the row shows what the registry holds: a change
  // made whose row was refused still made its change, and a change another
  // window made first is said to be in place.
  it.each([
    [
      'a change made whose history row was refused',
      () =>
        fakeBridge.answer('apply_tweak', () => {
          fakeBridge.setTweakValue('menu-show-delay', '0');
          return Promise.reject('The change was made, but its history could not be written: the disk is full');
        }),
      ['error', 'Failed', 'The change was made, but its history could not be written: the disk is full'],
    ],
    [
      'a value another window put in place since the read',
      () => fakeBridge.setTweakValue('menu-show-delay', '0'),
      ['info', 'Already Applied', "Tweak 'Reduce Menu Show Delay' was already applied; nothing was changed"],
    ],
  ])('%s: the row shows the value read back', async (_name, meanwhile, notice) => {
    await mount(true);
    meanwhile();
    fireEvent.click(screen.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }));
    await waitFor(() => expect(useAppStore.getState().notifications).toHaveLength(1));
    await waitFor(() => expect(screen.getByTestId('tweak-row-menu-show-delay').dataset.applied).toBe('true'));
    expect(screen.getByRole('button', { name: 'Revert Reduce Menu Show Delay' })).toBeTruthy();
    expect(useAppStore.getState().notifications.map((n) => [n.type, n.title, n.message])).toEqual([notice]);
    expect(fakeBridge.callsOf('apply_tweak')).toHaveLength(1);
  });

  it('a tweak whose Windows default is the recommended value offers no Restore and says so', async () => {
    await mount(true);
    const row = screen.getByTestId('tweak-row-game-mode');
    expect(row.dataset.state).toBe('at-default');
    expect(row.textContent).toContain('At Windows default');
    expect(screen.queryByRole('button', { name: 'Revert Enable Game Mode' })).toBeNull();
  });

  it('a failed read stands where the rows would be, with a Retry that reads again', async () => {
    fakeBridge.reject('get_available_tweaks', 'registry unavailable');
    fakeBridge.answer('check_admin', true);
    render(
      <QuillbrightProvider>
        <TweakListCard title="Gaming Tweaks" entries={rows} />
      </QuillbrightProvider>,
    );
    const failure = await screen.findByTestId('catalogue-failure');
    expect(failure.textContent).toContain('Tweaks could not be read');
    expect(failure.textContent).toContain('registry unavailable');
    expect(screen.queryByText(/cannot change this setting/)).toBeNull();
    expect(screen.queryByTestId('applied-count')).toBeNull();
    fakeBridge.answer('get_available_tweaks', reply('get_available_tweaks'));
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await screen.findByTestId('applied-count');
    expect(screen.queryByTestId('catalogue-failure')).toBeNull();
    expect(fakeBridge.callsOf('get_available_tweaks')).toHaveLength(2);
  });

  it('without administrator rights locks the apply of rows the catalogue says need them, and says why', async () => {
    fakeBridge.setTweakValue('game-mode', '0');
    await mount(false);
    const cpu = screen.getByTestId('tweak-row-win32-priority-separation');
    expect((screen.getByRole('button', { name: 'Apply Optimise CPU Scheduling' }) as HTMLButtonElement).disabled).toBe(true);
    expect(cpu.textContent).toContain('Needs administrator rights');
    expect(cpu.textContent).toContain('Admin');
    const gameMode = screen.getByTestId('tweak-row-game-mode');
    expect((screen.getByRole('button', { name: 'Apply Enable Game Mode' }) as HTMLButtonElement).disabled).toBe(false);
    expect(gameMode.textContent).not.toContain('Admin');
    expect(gameMode.textContent).toContain('Enable Game Mode');
    expect((screen.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }) as HTMLButtonElement).disabled).toBe(false);
  });
});
