// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { askConfirm, askText, currentQuestion } from '../../lib/dialogs';
import QuestionHost from './QuestionHost';

// Answers left open by a failed test would stay queued for the next one.
afterEach(async () => {
  for (let q = currentQuestion(); q; q = currentQuestion()) q.answer(null);
  cleanup();
});

// The page behind: the button that asked, so focus has somewhere to return.
function mount() {
  render(
    <>
      <button type="button">Ask</button>
      <QuestionHost />
    </>,
  );
  const asker = screen.getByRole('button', { name: 'Ask' });
  asker.focus();
  return asker;
}

async function settle<T>(answer: Promise<T>, act_: () => void): Promise<T> {
  await act(async () => act_());
  return answer;
}

describe('QuestionHost', () => {
  it.each([
    ['OK', () => fireEvent.click(screen.getByRole('button', { name: 'OK' })), true],
    ['Cancel', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' })), false],
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' }), false],
    ['a press beside the card', () => fireEvent.mouseDown(screen.getByTestId('dialog-layer')), false],
    // Focus starts on Cancel, so Enter straight away does not run the action.
    ['Enter on the first focus', () => fireEvent.click(document.activeElement as HTMLElement), false],
  ])('a confirmation answered by %s gives %j, closes and gives focus back', async (_, act_, expected) => {
    const asker = mount();
    const answer = askConfirm('Roll back "Telemetry"?\nIt goes back to 1.');
    await act(async () => undefined);
    const dialog = screen.getByRole('dialog', { name: /Roll back "Telemetry"\?/ });
    expect(dialog.contains(document.activeElement)).toBe(true);
    expect(screen.getByTestId('question-dialog').dataset.kind).toBe('confirm');
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(await settle(answer, act_)).toBe(expected);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(asker);
  });

  it.each([
    ['the default, untouched', 'Before update', null, 'Before update'],
    ['typed text', 'Before update', 'My point', 'My point'],
    ['a cleared field, as the empty string', 'Before update', '', ''],
    ['typed text with no default', undefined, 'Gaming', 'Gaming'],
  ])('a prompt submitted with Enter answers %s', async (_, defaultValue, typed, expected) => {
    mount();
    const answer = askText('Enter a name for this restore point:', defaultValue);
    await act(async () => undefined);
    const field = screen.getByRole('textbox', { name: 'Enter a name for this restore point:' });
    expect(screen.getByTestId('question-dialog').dataset.kind).toBe('prompt');
    expect(document.activeElement).toBe(field);
    expect((field as HTMLInputElement).value).toBe(defaultValue ?? '');
    if (typed !== null) fireEvent.change(field, { target: { value: typed } });
    expect(await settle(answer, () => fireEvent.submit(field.closest('form') as HTMLFormElement))).toBe(expected);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['Cancel', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))],
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' })],
  ])('a prompt closed with %s answers null, whatever was typed', async (_, act_) => {
    mount();
    const answer = askText('Name?', 'Kept');
    await act(async () => undefined);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'typed' } });
    expect(await settle(answer, act_)).toBeNull();
  });

  it('two questions asked together are shown one after the other, each with its own answer', async () => {
    mount();
    const first = askConfirm('First?');
    const second = askText('Second?', 'two');
    await act(async () => undefined);
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(screen.getByTestId('question-text').textContent).toBe('First?');
    expect(await settle(first, () => fireEvent.click(screen.getByRole('button', { name: 'OK' })))).toBe(true);
    // The second takes the first's place with its own field and default.
    expect(screen.getByTestId('question-text').textContent).toBe('Second?');
    const field = screen.getByRole('textbox') as HTMLInputElement;
    expect(field.value).toBe('two');
    expect(document.activeElement).toBe(field);
    expect(await settle(second, () => fireEvent.click(screen.getByRole('button', { name: 'OK' })))).toBe('two');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['its own yes button', () => fireEvent.click(screen.getByRole('button', { name: 'I Understand, Apply' })), true],
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' }), false],
  ])('a titled warning is named by its heading, says yes with its own word and starts on Cancel: %s', async (_, act_, expected) => {
    mount();
    const answer = askConfirm('Disable KASLR\nHigh risk.', { title: 'Confirm Risky Tweak', confirmLabel: 'I Understand, Apply', danger: true });
    await act(async () => undefined);
    const dialog = screen.getByRole('dialog', { name: 'Confirm Risky Tweak' });
    expect(screen.getByTestId('question-dialog').dataset.danger).toBe('true');
    expect(screen.getByTestId('question-text').textContent).toBe('Disable KASLR\nHigh risk.');
    expect(screen.queryByRole('button', { name: 'OK' })).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
    expect(dialog.contains(document.activeElement)).toBe(true);
    expect(await settle(answer, act_)).toBe(expected);
  });

  it('a question asked before the host shows up is shown once it mounts', async () => {
    const answer = askConfirm('Asked early?');
    mount();
    expect(screen.getByTestId('question-text').textContent).toBe('Asked early?');
    expect(await settle(answer, () => fireEvent.click(screen.getByRole('button', { name: 'OK' })))).toBe(true);
  });
});
