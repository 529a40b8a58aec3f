// @vitest-environment jsdom
import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { renderPage } from '../../tests/unit/support/renderPage';
// Loaded up front, so the route's lazy import finds it ready.
import './MouseKeyboard';
import { INITIAL_CONTROLS, bindingOf, type ControlField } from './MouseKeyboard.data';
import { controlFromStatus, planSave } from './MouseKeyboard.logic';

const status = (current: string, original: string, recommended: string) => ({
  current,
  original,
  recommended,
  isApplied: current === recommended,
});

describe('reading a control', () => {
  it.each<[ControlField, string, string, string, number | boolean, boolean]>([
    ['repeatDelay', '1', '1', '0', 500, false],
    ['repeatDelay', '0', '1', '0', 250, false],
    ['repeatDelay', '7', '1', '0', 500, true],
    ['sensitivity', '15', '10', '10', 15, false],
    ['sensitivity', 'NotSet', '10', '10', 10, true],
    ['repeatRate', '0', '31', '31', 31, true],
    ['filterKeys', '127', '126', '127', true, false],
    ['filterKeys', '126', '126', '127', false, false],
    ['filterKeys', '59', '126', '127', true, true],
    ['stickyKeys', '511', '510', '127', true, true],
    ['numLockOnStartup', '2147483648', '0', '2', false, true],
    ['numLockOnStartup', '2147483650', '0', '2', true, true],
    ['pointerPrecision', '0', '1', '0', false, false],
    ['pointerPrecision', '2', '1', '0', true, true],
    ['hidePointerWhileTyping', 'NotSet', '1', '1', true, true],
    // A trail length: Windows draws one for 2 to 16, and 0 or 1 mean none.
    ['pointerTrail', '7', '0', '7', true, false],
    ['pointerTrail', '0', '0', '7', false, false],
    ['pointerTrail', '1', '0', '7', false, true],
    ['pointerTrail', '2', '0', '7', true, true],
    ['pointerTrail', '16', '0', '7', true, true],
    ['pointerTrail', '17', '0', '7', false, true],
  ])('%s reading %s (default %s, recommended %s)', (field, current, original, recommended, value, guessed) => {
    expect(controlFromStatus(bindingOf(field)!, status(current, original, recommended))).toEqual({ value, guessed, current });
  });
});

describe('planning a save', () => {
  const swap = bindingOf('swapButtons')!;
  const speed = bindingOf('sensitivity')!;
  const hide = bindingOf('hidePointerWhileTyping')!;
  const statuses = {
    'mouse-swap-buttons': status('0', '0', '1'),
    'mouse-sensitivity': status('10', '10', '10'),
    'mouse-hide-while-typing': status('NotSet', '1', '1'),
  };
  const read = {
    swapButtons: controlFromStatus(swap, statuses['mouse-swap-buttons']),
    sensitivity: controlFromStatus(speed, statuses['mouse-sensitivity']),
    hidePointerWhileTyping: controlFromStatus(hide, statuses['mouse-hide-while-typing']),
  };
  const plan = (changes: Partial<typeof INITIAL_CONTROLS>) => {
    const controls = { ...INITIAL_CONTROLS, swapButtons: false, sensitivity: 10, hidePointerWhileTyping: true, ...changes };
    const p = planSave([speed, swap, hide], controls, statuses, read);
    return {
      steps: p.steps.map((s) => `${s.action} ${s.binding.tweakId}`),
      notWritten: p.notWritten.map((b) => b.field),
      left: p.leftAsTheyWere.map((b) => b.field),
    };
  };

  it.each([
    // Untouched controls already show the registry: nothing to write.
    ['untouched writes nothing; guesses stay', {}, [], [], ['hidePointerWhileTyping']],
    ['swap turned on applies', { swapButtons: true }, ['apply mouse-swap-buttons'], [], ['hidePointerWhileTyping']],
    ['a speed that is neither value is not written', { sensitivity: 14 }, [], ['sensitivity'], ['hidePointerWhileTyping']],
    ['hiding off has no value to write', { hidePointerWhileTyping: false }, [], ['hidePointerWhileTyping'], []],
  ])('%s', (_name, changes, steps, notWritten, left) => {
    expect(plan(changes)).toEqual({ steps, notWritten, left });
  });

  it('a switch turned and turned back writes nothing', () => {
    const p = planSave([swap], { ...INITIAL_CONTROLS, swapButtons: false }, statuses, read);
    expect(p.steps).toEqual([]);
  });

  it('a control whose value could not be read is left alone', () => {
    const p = planSave([swap], INITIAL_CONTROLS, { 'mouse-swap-buttons': null }, {});
    expect([p.steps, p.leftAsTheyWere.map((b) => b.field)]).toEqual([[], ['swapButtons']]);
  });
});

const tweakCalls = (view: Awaited<ReturnType<typeof renderPage>>) =>
  view.bridge.calls
    .filter((c) => c.cmd === 'apply_tweak' || c.cmd === 'restore_tweak')
    .map((c) => `${c.cmd === 'apply_tweak' ? 'apply' : 'restore'} ${String(c.args.tweakId)}`);

describe('Mouse and keyboard page', { timeout: 20_000 }, () => {
  it('starts from the values read back, saves only what was changed, and shows sliders read-only with the reason', async () => {
    const view = await renderPage('/mouse-keyboard');
    await view.flush();
    // The recorded PC: double-click 500 ms, pointer precision on, buttons not swapped.
    expect(screen.getByTestId('value-Double-Click Speed').textContent).toBe('500ms');
    expect(screen.getByRole('switch', { name: 'Enhance Pointer Precision' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByRole('switch', { name: 'Swap Mouse Buttons' }).getAttribute('aria-checked')).toBe('false');
    const slider = screen.getByLabelText('Double-Click Speed') as HTMLInputElement;
    expect(slider.disabled).toBe(true);
    expect(screen.getByTestId('note-Double-Click Speed').textContent).toBe(
      'Read-only: Quillbright can only set the recommended value (300 ms) or the Windows default (500 ms)',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Save Mouse Settings' }));
    await view.flush();
    await view.flush();
    expect(tweakCalls(view)).toEqual([]);
    const [note] = view.notifications();
    expect([note.type, note.title, note.message]).toEqual(['info', 'Nothing Changed', 'No mouse setting was changed here, so nothing was written']);

    // Only the switch that was moved is written.
    fireEvent.click(screen.getByRole('switch', { name: 'Swap Mouse Buttons' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save Mouse Settings' }));
    await view.flush();
    await view.flush();
    expect(tweakCalls(view)).toEqual(['apply mouse-swap-buttons']);

    // A slider's own button writes the one value its tweak has.
    fireEvent.click(screen.getByRole('button', { name: 'Set Recommended Mouse Double-Click Speed' }));
    await view.flush();
    await view.flush();
    expect(tweakCalls(view)).toEqual(['apply mouse-swap-buttons', 'apply mouse-double-click-speed']);

    fireEvent.click(screen.getByRole('tab', { name: 'Keyboard' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save Keyboard Settings' }));
    await view.flush();
    await view.flush();
    expect(tweakCalls(view)).toHaveLength(2);
    const last = view.notifications().at(-1)!;
    expect([last.type, last.title]).toEqual(['info', 'Nothing Changed']);
  });

  it("a save reads its own tab's controls again and keeps what was moved on the other tab", async () => {
    const view = await renderPage('/mouse-keyboard');
    await view.flush();
    const checked = (name: string) => screen.getByRole('switch', { name }).getAttribute('aria-checked');
    fireEvent.click(screen.getByRole('tab', { name: 'Keyboard' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Num Lock On Startup' }));
    expect(checked('Num Lock On Startup')).toBe('true');

    // Another program turns the pointer trails on while the page is open;
    // the mouse save reads the mouse controls again and shows them.
    fireEvent.click(screen.getByRole('tab', { name: 'Mouse' }));
    view.bridge.setTweakValue('mouse-pointer-trails', '7');
    fireEvent.click(screen.getByRole('switch', { name: 'Swap Mouse Buttons' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save Mouse Settings' }));
    await view.flush();
    await view.flush();
    expect(tweakCalls(view)).toEqual(['apply mouse-swap-buttons']);
    expect([checked('Swap Mouse Buttons'), checked('Display Pointer Trails')]).toEqual(['true', 'true']);

    fireEvent.click(screen.getByRole('tab', { name: 'Keyboard' }));
    expect(checked('Num Lock On Startup')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Save Keyboard Settings' }));
    await view.flush();
    await view.flush();
    expect(tweakCalls(view)).toEqual(['apply mouse-swap-buttons', 'apply keyboard-numlock-startup']);
  });

  it('"Apply Fix" only turns pointer precision off', async () => {
    const view = await renderPage('/mouse-keyboard');
    await view.flush();
    fireEvent.click(screen.getByRole('button', { name: 'Apply Fix' }));
    await view.flush();
    expect(tweakCalls(view)).toEqual(['apply mouse-acceleration']);
    expect(view.notifications().map((n) => n.title)).toEqual(['Mouse Fix Applied']);
  });

  // The recorded PC holds Windows' own defaults everywhere, an absent
  // MouseHideWhileTyping and Num Lock's 2147483648 included: a reset there
  // writes nothing. Sticky Keys turned on by another program after the page
  // opened is seen, named and restored.
  const question = (named: string) => `Reset all mouse and keyboard settings to Windows defaults?\n\nThis restores: ${named}`;
  it.each<[string, Record<string, string>, boolean[], string[], string[], string[]]>([
    ['at defaults', {}, [], [], [], ['Mouse and keyboard settings already are at Windows defaults']],
    [
      'changed behind the page, OK',
      { 'keyboard-sticky-keys': '511', 'mouse-pointer-trails': '7' },
      [true],
      [question('Display Pointer Trails, Sticky Keys')],
      ['restore mouse-pointer-trails', 'restore keyboard-sticky-keys'],
      ['Mouse and keyboard settings restored to Windows defaults'],
    ],
    ['changed behind the page, Cancel', { 'keyboard-sticky-keys': '511' }, [false], [question('Sticky Keys')], [], []],
  ])('"Reset to Defaults" %s', async (_name, changed, answers, asked, sent, messages) => {
    const view = await renderPage('/mouse-keyboard', { dialogs: { confirm: answers } });
    await view.flush();
    for (const [id, value] of Object.entries(changed)) view.bridge.setTweakValue(id, value);
    fireEvent.click(screen.getByRole('button', { name: 'Reset to Defaults' }));
    await view.flush();
    await view.flush();
    await view.flush();
    expect(view.asked.confirm).toEqual(asked);
    expect(tweakCalls(view)).toEqual(sent);
    expect(view.notifications().map((n) => n.message)).toEqual(messages);
  });
});
