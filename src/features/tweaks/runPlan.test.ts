// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fakeBridge, reply } from '../../../tests/unit/support/fakeBridge';
import runRules from '../../../native/tests/data/tweak_runs/run_rules.json';
import type { TweakRecord } from '../../api/types';
import { setDialogs } from '../../lib/dialogs';
import { resetAppStore, useAppStore } from '../../store/appStore';
import { resetSnapshotStore } from '../../store/snapshotStore';
import { planCounts, planRun, type EntryResult } from './runPlan';
import { runCountsText, runNotice, runTitle } from './runNotice';
import { resetTweakStore, runTweaks, useTweakStore } from './tweakStore';

type Results = Record<'applied' | 'inPlace' | 'unknown' | 'leftOut' | 'needsAdmin' | 'failed' | 'notTried', string[]>;
interface RunCase {
  name: string;
  elevated: boolean;
  values: Record<string, string>;
  putBack: string[];
  ids: string[];
  sent: string[];
  results: Results;
  whenStopped?: { sent: string[]; results: Results };
}

const LISTS: [keyof Results, EntryResult][] = [
  ['applied', 'applied'],
  ['inPlace', 'in-place'],
  ['unknown', 'unknown'],
  ['leftOut', 'left-out'],
  ['needsAdmin', 'needs-admin'],
  ['failed', 'failed'],
  ['notTried', 'not-tried'],
];

// The case's machine: every catalogue tweak at its Windows default, then
// the case's own values.
function machineOf(c: RunCase) {
  for (const t of reply<TweakRecord[]>('get_available_tweaks')) fakeBridge.setTweakValue(t.id, t.original_value);
  for (const [id, value] of Object.entries(c.values)) fakeBridge.setTweakValue(id, value);
  for (const id of c.putBack) fakeBridge.putBackWritesOf(id);
  useAppStore.setState({ isAdmin: c.elevated });
}

// How each entry ended, as the case's lists say it: per list, the ids in
// list order.
function asLists(entries: { pageId: string; result: EntryResult }[]): Results {
  return Object.fromEntries(LISTS.map(([list, result]) => [list, entries.filter((e) => e.result === result).map((e) => e.pageId)])) as Results;
}

// The risk questions asked, each answered yes.
let riskQuestions: string[];

beforeEach(() => {
  fakeBridge.reset();
  resetAppStore();
  resetSnapshotStore();
  resetTweakStore();
  riskQuestions = [];
  setDialogs({
    yesNo: (text) => {
      riskQuestions.push(text);
      return true;
    },
    text: () => null,
  });
});
afterEach(() => setDialogs(null));

// The names of the high-risk tweaks among `ids`.
const riskyNames = (ids: readonly string[]) =>
  reply<TweakRecord[]>('get_available_tweaks')
    .filter((t) => ids.includes(t.id) && t.risk_rating === 'high')
    .map((t) => t.name);

// The same table the native runs are held to: a rule changed on one side
// only fails here or there.
describe('the run rules every road follows', () => {
  const cases = runRules.cases as unknown as RunCase[];

  it.each(cases.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    machineOf(c);
    const outcome = await runTweaks(c.ids, true, { stopOnFailure: false, subject: 'Profile' });
    expect(fakeBridge.callsOf('apply_tweak').map((a) => a.tweakId)).toEqual(c.sent);
    expect(asLists(outcome.entries)).toEqual(c.results);
    // The counts the notice is made from are those lists' lengths.
    expect(outcome).toMatchObject(Object.fromEntries(LISTS.map(([list]) => [list, c.results[list].length])));
    expect(outcome.total).toBe(c.ids.length);
    // One risk question when the run sends a high-risk tweak, none when
    // it only holds one in place or leaves it out.
    const risky = riskyNames(c.sent);
    expect(riskQuestions).toHaveLength(risky.length > 0 ? 1 : 0);
    for (const name of risky) expect(riskQuestions[0]).toContain(name);
  });

  it.each(cases.filter((c) => c.whenStopped).map((c) => [c.name, c] as const))('stopped at its first failure: %s', async (_name, c) => {
    machineOf(c);
    const outcome = await runTweaks(c.ids, true, { stopOnFailure: true, subject: 'Profile' });
    expect(fakeBridge.callsOf('apply_tweak').map((a) => a.tweakId)).toEqual(c.whenStopped!.sent);
    expect(asLists(outcome.entries)).toEqual(c.whenStopped!.results);
  });

  it('the plan a question is asked from counts as the run will', async () => {
    for (const c of cases) {
      fakeBridge.reset();
      machineOf(c);
      const catalogue = new Map(
        (await fakeBridge.invoke('get_available_tweaks') as TweakRecord[]).map((t) => [t.id, t]),
      );
      const counts = planCounts(planRun(catalogue, c.ids.map((pageId) => ({ pageId, on: true })), c.elevated));
      // What is sent counts once per entry it stands for: a repeat with it.
      expect(counts, c.name).toMatchObject({
        inPlace: c.results.inPlace.length,
        unknown: c.results.unknown.length,
        leftOut: c.results.leftOut.length,
        needsAdmin: c.results.needsAdmin.length,
        send: c.results.applied.length + c.results.failed.length + c.results.notTried.length,
      });
    }
  });
});

describe('rows that share a registry value', () => {
  it('a change of one reads afresh on every catalogue entry writing that value', async () => {
    const keyboard = reply<TweakRecord[]>('get_available_tweaks').filter((t) => t.registry_value_name === 'KeyboardDelay');
    expect(keyboard.map((t) => t.id).sort()).toEqual(['keyboard-repeat-delay', 'keyboard-reset']);
    fakeBridge.setTweakValue('keyboard-repeat-delay', '1');
    const { loadTweaks, switchTweak } = await import('./tweakStore');
    await loadTweaks();
    const applied = (id: string) => useTweakStore.getState().catalogue.get(id)!.is_applied;
    expect([applied('keyboard-repeat-delay'), applied('keyboard-reset')]).toEqual([false, true]);
    await switchTweak('keyboard-repeat-delay', true);
    expect(useTweakStore.getState().catalogue.get('keyboard-reset')!.current_value).toBe('0');
    expect([applied('keyboard-repeat-delay'), applied('keyboard-reset')]).toEqual([true, false]);
    await switchTweak('keyboard-reset', true);
    expect([applied('keyboard-repeat-delay'), applied('keyboard-reset')]).toEqual([false, true]);
    // Only the commands themselves were sent: no read was needed.
    expect(fakeBridge.commands().filter((c) => c === 'get_available_tweaks')).toHaveLength(1);
  });
});

describe('the notice of a run', () => {
  const counts = { applied: 0, inPlace: 0, unknown: 0, leftOut: 0, needsAdmin: 0, failed: 0, notTried: 0 };
  it.each([
    ['Profile Applied', 'Applied 2 of 2 tweaks.', { ...counts, applied: 2 }],
    ['Profile Unchanged', 'Applied 0 of 2 tweaks; 2 already in place.', { ...counts, inPlace: 2 }],
    ['Profile Applied', 'Applied 2 of 7 tweaks; 5 skipped (not available in this version).', { ...counts, applied: 2, unknown: 5 }],
    ['Profile Applied', 'Applied 1 of 3 tweaks; 2 left out (need administrator rights).', { ...counts, applied: 1, needsAdmin: 2 }],
    ['Profile Partly Applied', 'Applied 1 of 3 tweaks; 1 failed; 1 not tried after the failure.', { ...counts, applied: 1, failed: 1, notTried: 1 }],
    ['Profile Not Applied', 'Applied 0 of 2 tweaks; 1 left out (another entry writes the same value); 1 failed.', { ...counts, failed: 1, leftOut: 1 }],
  ])('%s: %s', (title, text, c) => {
    expect(runTitle(c, 'Profile')).toBe(title);
    expect(runCountsText(c)).toBe(text);
  });

  it('names what was left out and why, and a tweak that failed with its reason', async () => {
    machineOf({ name: '', elevated: false, values: {}, putBack: ['game-dvr'], ids: [], sent: [], results: {} as Results });
    const outcome = await runTweaks(['keyboard-reset', 'keyboard-repeat-delay', 'game-dvr', 'win32-priority-separation', 'hag'], true, {
      stopOnFailure: false,
      subject: 'Profile',
    });
    expect(runNotice(outcome, 'Profile', { prefix: 'Mine: ', tail: 'Restart may be required.' })).toEqual({
      type: 'warning',
      title: 'Profile Partly Applied',
      message:
        'Mine: Applied 1 of 5 tweaks; 1 skipped (not available in this version); 1 left out (another entry writes the same value); ' +
        '1 left out (need administrator rights); 1 failed. Changed: Keyboard Repeat Delay. ' +
        'Left out: Reset Keyboard Repeat Delay (Keyboard Repeat Delay sets the same value). ' +
        "Failed: Disable Game DVR Recording (Tweak 'Disable Game DVR Recording' written but verification read a different value). Restart may be required.",
    });
  });

  it('a run whose tweaks cannot be read sends nothing and says why', async () => {
    fakeBridge.reject('get_available_tweaks', 'registry unavailable');
    const outcome = await runTweaks(['game-dvr'], true, { stopOnFailure: false, subject: 'Profile' });
    expect(fakeBridge.callsOf('apply_tweak')).toEqual([]);
    expect(runNotice(outcome, 'Profile')).toEqual({
      type: 'error',
      title: 'Profile Not Applied',
      message: 'The tweaks could not be read, so nothing was sent: registry unavailable',
    });
  });
});
