// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { fakeBridge } from '../../../tests/unit/support/fakeBridge';
import { askConfirm, askText, setDialogs } from '../../lib/dialogs';
import { clearInterfaceStorage } from '../../lib/storage';
import { resetAppStore, useAppStore } from '../../store/appStore';
import { api } from '../../api/client';
import { notify } from './notify';
import ModalDialog from './ModalDialog';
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
    setDialogs({ yesNo: () => answer as boolean, text: () => null });
    expect(await askConfirm('Delete?')).toBe(runs);
  });

  it('a broken dialog counts as Cancel, and a cancelled prompt as no text', async () => {
    setDialogs({
      yesNo: () => {
        throw new Error('no dialogs here');
      },
      text: () => null,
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
    setDialogs({ yesNo: (t) => (asked.push(t), answer), text: () => null });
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

describe('modal dialog', () => {
  it('keeps keyboard focus inside, cancels on Escape and gives focus back when it closes', () => {
    let cancelled = 0;
    const page = render(
      <>
        <button type="button">Behind</button>
      </>,
    );
    const behind = screen.getByRole('button', { name: 'Behind' });
    behind.focus();
    const dialog = (open: boolean) => (
      <>
        <button type="button">Behind</button>
        {open && (
          <ModalDialog labelledBy="t" onCancel={() => (cancelled += 1)}>
            <h2 id="t">Question</h2>
            <button type="button">First</button>
            <button type="button">Last</button>
          </ModalDialog>
        )}
      </>
    );
    page.rerender(dialog(true));
    expect(screen.getByRole('dialog', { name: 'Question' })).toBeTruthy();
    const [first, last] = ['First', 'Last'].map((name) => screen.getByRole('button', { name }));
    expect(document.activeElement).toBe(first);
    // Tab at the end and Shift+Tab at the start wrap round; a focus outside comes back in.
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
    screen.getByRole('button', { name: 'Behind' }).focus();
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: 'Escape' });
    expect(cancelled).toBe(1);
    page.rerender(dialog(false));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Behind' }));
  });

  it('a press beside the card cancels, but not the second press of the double click that opened it', () => {
    let cancelled = 0;
    render(
      <ModalDialog labelledBy="t" onCancel={() => (cancelled += 1)}>
        <h2 id="t">Question</h2>
        <button type="button">Only</button>
      </ModalDialog>,
    );
    fireEvent.mouseDown(screen.getByTestId('dialog-layer'), { detail: 2 });
    expect(cancelled).toBe(0);
    fireEvent.mouseDown(screen.getByRole('dialog'), { detail: 1 });
    expect(cancelled).toBe(0);
    fireEvent.mouseDown(screen.getByTestId('dialog-layer'), { detail: 1 });
    expect(cancelled).toBe(1);
  });

  it('while it runs (no cancel), Escape and a press beside it leave it open', () => {
    render(
      <ModalDialog labelledBy="t">
        <h2 id="t">Busy</h2>
        <button type="button">Only</button>
      </ModalDialog>,
    );
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    fireEvent.mouseDown(screen.getByTestId('dialog-layer'));
    expect(screen.getByRole('dialog', { name: 'Busy' })).toBeTruthy();
  });
});
