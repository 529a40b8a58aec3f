// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeBridge } from '../../../tests/unit/support/fakeBridge';
import { askConfirm, askText, setDialogs } from '../../lib/dialogs';
import type { TweakOutcome } from '../../api/types';
import { clearInterfaceStorage } from '../../lib/storage';
import { resetAppStore, useAppStore } from '../../store/appStore';
import { QuillbrightProvider } from '../../store/QuillbrightContext';
import { api } from '../../api/client';
import { notify } from './notify';
import ImmediateSwitch from './ImmediateSwitch';
import { runTweaks } from './runTweaks';
import TweakToggleList from './TweakToggleList';

afterEach(() => {
  cleanup();
  setDialogs(null);
});

const ok: TweakOutcome = { success: true, message: 'done' };
const replies: Record<string, TweakOutcome | string> = {
  a: ok,
  b: { success: false, message: "Tweak 'B' written but verification read a different value" },
  c: 'Unknown tweak: c',
  d: ok,
};
const call = vi.fn(async (id: string) => {
  const r = replies[id];
  if (typeof r === 'string') throw r;
  return r;
});

describe('runTweaks', () => {
  it('carries on past refusals and counts them, keeping the first text', async () => {
    call.mockClear();
    const out = await runTweaks(['a', 'b', 'c', 'd'], call, { stopOnFailure: false });
    expect(out).toEqual({
      applied: 2,
      failed: 2,
      firstError: "Tweak 'B' written but verification read a different value",
      firstFailedId: 'b',
      stopped: false,
    });
    expect(call.mock.calls.map((c) => c[0])).toEqual(['a', 'b', 'c', 'd']);
  });

  it.each([
    [['a', 'c', 'd'], { applied: 1, failed: 1, firstError: 'Unknown tweak: c', firstFailedId: 'c', stopped: true }, ['a', 'c']],
    [['a', 'd'], { applied: 2, failed: 0, firstError: null, firstFailedId: null, stopped: false }, ['a', 'd']],
    [['a', 'c'], { applied: 1, failed: 1, firstError: 'Unknown tweak: c', firstFailedId: 'c', stopped: false }, ['a', 'c']],
  ])('stops at the first refusal: %j', async (ids, expected, sent) => {
    call.mockClear();
    expect(await runTweaks(ids, call, { stopOnFailure: true })).toEqual(expected);
    expect(call.mock.calls.map((c) => c[0])).toEqual(sent);
  });
});

describe('questions', () => {
  it.each([
    [true, true],
    [false, false],
    ['yes', false],
    [undefined, false],
  ])('a confirmation answered %j runs the action: %j', async (answer, runs) => {
    setDialogs({ confirm: () => answer as boolean, prompt: () => null });
    expect(await askConfirm('Delete?')).toBe(runs);
  });

  it('a broken dialog counts as Cancel, and a cancelled prompt as no text', async () => {
    setDialogs({
      confirm: () => {
        throw new Error('no dialogs here');
      },
      prompt: () => null,
    });
    expect(await askConfirm('Delete?')).toBe(false);
    expect(await askText('Name?')).toBeNull();
  });
});

describe('ImmediateSwitch', () => {
  function Harness({ accept }: { accept: boolean }) {
    return (
      <ImmediateSwitch
        checked={false}
        label="Telemetry"
        onToggle={async () => accept}
      />
    );
  }
  it('springs back when the change is refused', async () => {
    render(<Harness accept={false} />);
    const sw = screen.getByRole('switch', { name: 'Telemetry' });
    fireEvent.click(sw);
    expect(sw.getAttribute('aria-checked')).toBe('true');
    expect(sw.getAttribute('aria-busy')).toBe('true');
    await waitFor(() => expect(sw.getAttribute('aria-busy')).toBeNull());
    expect(sw.getAttribute('aria-checked')).toBe('false');
  });
});

describe('TweakToggleList', () => {
  const rows = [
    { id: 'game-mode', name: 'Game Mode', description: 'd1', requiresAdmin: true },
    { id: 'menu-show-delay', name: 'Menu Delay', description: 'd2' },
    { id: 'hag', name: 'HAGS', description: 'd3', requiresRestart: true },
  ];

  async function mount(admin: boolean) {
    fakeBridge.reset();
    resetAppStore();
    fakeBridge.answer('check_admin', admin);
    render(
      <QuillbrightProvider>
        <TweakToggleList title="Gaming Tweaks" rows={rows} />
      </QuillbrightProvider>,
    );
    await screen.findByTestId('applied-count');
  }

  it('reads every status at once; a failed read counts as not applied', async () => {
    await mount(true);
    expect(fakeBridge.callsOf('get_tweak_status')).toEqual(rows.map((r) => ({ tweakId: r.id })));
    expect(screen.getByTestId('applied-count').textContent).toBe('1 of 3 applied');
    expect(screen.getByTestId('tweak-row-game-mode').dataset.applied).toBe('true');
    expect(screen.getByTestId('tweak-row-hag').dataset.applied).toBe('false');
  });

  it('reverts with restore, applies with apply, and reports a refusal with its own text', async () => {
    await mount(true);
    fireEvent.click(screen.getByRole('button', { name: 'Apply Menu Delay' }));
    await waitFor(() => expect(screen.getByTestId('tweak-row-menu-show-delay').dataset.applied).toBe('true'));
    fireEvent.click(screen.getByRole('button', { name: 'Revert Menu Delay' }));
    await waitFor(() => expect(screen.getByTestId('tweak-row-menu-show-delay').dataset.applied).toBe('false'));
    expect(fakeBridge.callsOf('apply_tweak')).toEqual([{ tweakId: 'menu-show-delay' }]);
    expect(fakeBridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'menu-show-delay' }]);

    fireEvent.click(screen.getByRole('button', { name: 'Apply HAGS' }));
    await waitFor(() => expect(useAppStore.getState().notifications).toHaveLength(3));
    const notes = useAppStore.getState().notifications.map((n) => [n.type, n.title, n.message]);
    expect(notes).toEqual([
      ['success', 'Applied', 'Menu Delay'],
      ['success', 'Reverted', 'Menu Delay'],
      ['error', 'Failed', 'Unknown tweak: hag'],
    ]);
    expect(screen.getByTestId('tweak-row-hag').dataset.applied).toBe('false');
    expect(screen.getByTestId('applied-count').textContent).toBe('1 of 3 applied');
  });

  it('shows what was read back: a tweak whose Windows default is the recommended value stays applied', async () => {
    await mount(true);
    fireEvent.click(screen.getByRole('button', { name: 'Revert Game Mode' }));
    await waitFor(() => expect(useAppStore.getState().notifications).toHaveLength(1));
    expect(fakeBridge.callsOf('restore_tweak')).toEqual([{ tweakId: 'game-mode' }]);
    expect(screen.getByTestId('tweak-row-game-mode').dataset.applied).toBe('true');
    expect(screen.getByRole('button', { name: 'Revert Game Mode' })).toBeTruthy();
  });

  it('disables rows that need administrator rights while not elevated', async () => {
    await mount(false);
    await waitFor(() => expect(useAppStore.getState().aiStatus).toBe('ready'));
    expect((screen.getByRole('button', { name: 'Revert Game Mode' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Apply Menu Delay' }) as HTMLButtonElement).disabled).toBe(false);
    await act(async () => undefined);
  });
});

describe('a guarded action', () => {
  function Guarded() {
    const run = async () => {
      if (!(await askConfirm('Clear the whole optimisation history?'))) return;
      await api.clearOptimisationHistory();
      notify('success', 'History Cleared', 'done');
    };
    return (
      <button type="button" onClick={() => void run()}>
        Clear
      </button>
    );
  }

  it.each([
    [false, [], 0],
    [true, ['clear_optimisation_history'], 1],
  ])('answered %j sends %j', async (answer, sent, notices) => {
    fakeBridge.reset();
    resetAppStore();
    fakeBridge.answer('clear_optimisation_history', 3);
    const asked: string[] = [];
    setDialogs({ confirm: (t) => (asked.push(t), answer), prompt: () => null });
    render(<Guarded />);
    fireEvent.click(screen.getByText('Clear'));
    await waitFor(() => expect(asked).toEqual(['Clear the whole optimisation history?']));
    await act(async () => undefined);
    expect(fakeBridge.commands()).toEqual(sent);
    expect(useAppStore.getState().notifications).toHaveLength(notices);
  });
});

describe('clearInterfaceStorage', () => {
  it('empties both storages but keeps the loopback token', () => {
    localStorage.setItem('quillbright-app', '{}');
    sessionStorage.setItem('quillbright-token', 'abc');
    sessionStorage.setItem('other', 'x');
    clearInterfaceStorage();
    expect(localStorage.length).toBe(0);
    expect(sessionStorage.getItem('quillbright-token')).toBe('abc');
    expect(sessionStorage.getItem('other')).toBeNull();
  });
});
