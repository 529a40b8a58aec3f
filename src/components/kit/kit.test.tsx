// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { fakeBridge } from '../../../tests/unit/support/fakeBridge';
import { askConfirm, askText, setDialogs } from '../../lib/dialogs';
import { clearInterfaceStorage } from '../../lib/storage';
import { resetAppStore, useAppStore } from '../../store/appStore';
import { api } from '../../api/client';
import { notify } from './notify';
import RefreshButton from './RefreshButton';

afterEach(() => {
  cleanup();
  setDialogs(null);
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

describe('RefreshButton', () => {
  it('a double click reloads once, and the button is busy until the answer', async () => {
    let calls = 0;
    let finish: () => void = () => undefined;
    render(<RefreshButton onRefresh={() => new Promise<void>((r) => ((calls += 1), (finish = r)))} busyLabel="Scanning..." />);
    const button = screen.getByRole('button');
    fireEvent.click(button);
    fireEvent.click(button);
    expect(calls).toBe(1);
    await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(true));
    expect(button.textContent).toBe('Scanning...');
    await act(async () => finish());
    await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
    expect(button.textContent).toBe('Refresh');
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
