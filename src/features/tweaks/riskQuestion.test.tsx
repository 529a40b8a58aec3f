// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fakeBridge } from '../../../tests/unit/support/fakeBridge';
import { setDialogs, type ConfirmLook } from '../../lib/dialogs';
import { resetAppStore, useAppStore } from '../../store/appStore';
import { QuillbrightProvider } from '../../store/QuillbrightContext';
import { resetSnapshotStore } from '../../store/snapshotStore';
import { RISK_BACKUP_LINE, RISK_CONFIRM_LABEL, RISK_DECLINED, RISK_QUESTION_TITLE } from './riskQuestion';
import { runNotice } from './runNotice';
import TweakListCard from './TweakListCard';
import { loadTweaks, resetTweakStore, runTweaks, switchTweak } from './tweakStore';

const KERNEL = 'kernel-harden-disable';

// Every question asked, with what had been sent when it was asked, and the
// answers to give in order (none left: Cancel).
let asked: { text: string; look?: ConfirmLook; sentBefore: string[] }[];
let answers: boolean[];
const sentTweaks = () => fakeBridge.callsOf('apply_tweak').map((a) => a.tweakId as string);

beforeEach(() => {
  fakeBridge.reset();
  resetAppStore();
  resetSnapshotStore();
  resetTweakStore();
  asked = [];
  answers = [];
  fakeBridge.answer('apply_tweak', (args: Record<string, unknown>) => ({ success: true, message: 'ok', newValue: '1', tweakId: args.tweakId }));
  setDialogs({
    yesNo: (text, look) => {
      asked.push({ text, look, sentBefore: sentTweaks() });
      return answers.shift() ?? false;
    },
    text: () => null,
  });
});
afterEach(() => {
  cleanup();
  setDialogs(null);
});

describe('the risk question', () => {
  it('names the change from the live catalogue: its risk, what it writes where, what is there now, the restart', async () => {
    await loadTweaks();
    await switchTweak(KERNEL, true);
    expect(asked).toHaveLength(1);
    expect(asked[0].look).toEqual({ title: RISK_QUESTION_TITLE, confirmLabel: RISK_CONFIRM_LABEL, danger: true });
    expect(asked[0].text).toBe(
      [
        'Disable Kernel Structure Protection (KASLR)\nHigh risk — please read carefully.\n' +
          'On some systems strict kernel mitigation causes performance overhead or driver issues; this reverts it to balanced defaults. Do not disable security features you rely on.',
        'It writes KernelStructureProtection = 1 (REG_DWORD) under HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management, which reads not set now. It takes effect after a restart.',
        RISK_BACKUP_LINE,
      ].join('\n\n'),
    );
  });

  it.each([
    ['Cancel sends nothing', false, []],
    ['"I Understand, Apply" sends it', true, [KERNEL]],
  ])('%s', async (_name, answer, sent) => {
    answers = [answer];
    await loadTweaks();
    const outcome = await switchTweak(KERNEL, true);
    expect(sentTweaks()).toEqual(sent);
    expect(outcome.declined === true).toBe(!answer);
  });

  it('is not asked for a low-risk apply, nor for any restore', async () => {
    await loadTweaks();
    await switchTweak('menu-show-delay', true);
    await switchTweak(KERNEL, false);
    expect(asked).toEqual([]);
    expect(sentTweaks()).toEqual(['menu-show-delay']);
    expect(fakeBridge.callsOf('restore_tweak')).toEqual([{ tweakId: KERNEL }]);
  });
});

describe('a run holding a high-risk tweak', () => {
  const ids = ['game-dvr', KERNEL, 'menu-show-delay'];
  beforeEach(() => {
    useAppStore.setState({ isAdmin: true });
  });

  it('asks once, naming only that tweak, before anything is sent; Cancel leaves the whole run unsent and is no failure', async () => {
    await loadTweaks();
    const out = await runTweaks(ids, true, { stopOnFailure: true, subject: 'Profile' });
    expect(asked).toHaveLength(1);
    expect(asked[0].sentBefore).toEqual([]);
    expect(asked[0].text).toMatch(/^Disable Kernel Structure Protection \(KASLR\)\n/);
    expect(asked[0].text).not.toContain('Game DVR');
    expect(sentTweaks()).toEqual([]);
    expect(out).toMatchObject({ declined: true, applied: 0, failed: 0, failures: [], firstError: null });
    expect(runNotice(out, 'Profile', { prefix: 'Mix: ' })).toEqual({ type: 'info', title: 'Profile Not Applied', message: `Mix: ${RISK_DECLINED}` });
  });

  // Only what the run will write is asked about: an entry that writes
  // nothing names no change, and a run with no high-risk write asks nothing.
  it.each([
    ['already in place', () => fakeBridge.setTweakValue(KERNEL, '1'), [KERNEL, 'game-dvr'], true, ['game-dvr']],
    ['left out for rights', () => useAppStore.setState({ isAdmin: false }), [KERNEL, 'game-dvr'], true, ['game-dvr']],
    ['restored, not applied', () => fakeBridge.setTweakValue(KERNEL, '1'), [KERNEL], false, []],
    ['unknown to the catalogue', () => undefined, ['no-such-tweak', 'game-dvr'], true, ['game-dvr']],
    [
      'left out for another entry that sets the same value',
      () =>
        fakeBridge.addTweak('kernel-balanced', 'Balanced Kernel Protection', {
          registry_path: 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management',
          registry_value_name: 'KernelStructureProtection',
          original_value: 'NotSet',
          current_value: 'NotSet',
          recommended_value: '2',
          risk_rating: 'low',
        }),
      ['kernel-balanced', KERNEL],
      true,
      ['kernel-balanced'],
    ],
  ])('is not asked for a high-risk entry %s', async (_name, arrange, runIds, on, sent) => {
    arrange();
    await loadTweaks();
    const out = await runTweaks(runIds, on, { stopOnFailure: true, subject: 'Profile' });
    expect(asked).toEqual([]);
    expect(out.declined).toBe(false);
    expect(sentTweaks()).toEqual(sent);
  });

  it('answered yes, sends every entry in order without asking again', async () => {
    answers = [true];
    await loadTweaks();
    const out = await runTweaks(ids, true, { stopOnFailure: true, subject: 'Profile' });
    expect(asked).toHaveLength(1);
    expect(sentTweaks()).toEqual(ids);
    expect(out).toMatchObject({ declined: false, applied: 3 });
  });

  it('names every high-risk change of the run in one question', async () => {
    fakeBridge.addTweak('spectre-mitigations', 'Spectre/Meltdown Mitigations', { risk_rating: 'high' });
    await loadTweaks();
    await runTweaks([KERNEL, 'game-dvr', 'spectre-mitigations'], true, { stopOnFailure: false, subject: 'Profile' });
    expect(asked).toHaveLength(1);
    expect(asked[0].text).toMatch(/^This applies 2 high-risk changes — please read carefully\.\n\nDisable Kernel Structure Protection \(KASLR\) \(high risk\): .*\n\nSpectre\/Meltdown Mitigations \(high risk\): /s);
  });
});

describe('a tweak row', () => {
  it('a Cancel at the risk question is no failure: no command and no notice', async () => {
    fakeBridge.answer('check_admin', true);
    render(
      <QuillbrightProvider>
        <TweakListCard title="Advanced" entries={[{ id: KERNEL }]} />
      </QuillbrightProvider>,
    );
    await screen.findByTestId('applied-count');
    await waitFor(() => expect(useAppStore.getState().aiStatus).toBe('ready'));
    const apply = screen.getByRole('button', { name: 'Apply Disable Kernel Structure Protection (KASLR)' });
    fireEvent.click(apply);
    fireEvent.click(apply);
    await waitFor(() => expect(asked).toHaveLength(1));
    await waitFor(() => expect(screen.getByTestId(`tweak-row-${KERNEL}`).dataset.busy).toBe('false'));
    expect(asked).toHaveLength(1);
    expect(sentTweaks()).toEqual([]);
    expect(useAppStore.getState().notifications).toEqual([]);
    expect(screen.getByTestId(`tweak-row-${KERNEL}`).dataset.applied).toBe('false');
  });
});
