// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBridge, reply } from '../../../tests/unit/support/fakeBridge';
import type { OptimisationRecord, TweakRecord } from '../../api/types';
import { setDialogs } from '../../lib/dialogs';
import { resetAppStore, useAppStore } from '../../store/appStore';
import { resetSnapshotStore } from '../../store/snapshotStore';
import { RUN_RECORD_PREFIX, runRecordIds, runRecordOf, STALE_MS, type PointRunRecord, type TweakRunRecord } from './runRecord';
import { resetTweakStore, runTweaks } from './tweakStore';
import { pointRunNotice, reportUnfinishedRuns, SETTLE_MS, unfinishedRunNotice, type RunFacts } from './unfinishedRuns';

// A profile of every kind of entry: sent (game-dvr, menu-show-delay,
// keyboard-repeat-delay, gamebar-tips), unknown (hag), in place
// (game-mode), left out for the entry writing the same value
// (keyboard-reset), and a repeat that shares a sent entry's write
// (menu-show-delay again).
const PROFILE = ['game-dvr', 'hag', 'menu-show-delay', 'game-mode', 'keyboard-reset', 'keyboard-repeat-delay', 'gamebar-tips', 'menu-show-delay'];
const NAME: Record<string, string> = Object.fromEntries(reply<TweakRecord[]>('get_available_tweaks').map((t) => [t.id, t.name]));

const stored = (): TweakRunRecord[] =>
  runRecordIds().map((id) => runRecordOf(localStorage.getItem(RUN_RECORD_PREFIX + id)) as TweakRunRecord);

// Runs PROFILE (not stopping at a refusal) with the sends before the
// `cut`th answering as `answers` says (a: applied, f: refused), and answers
// the record as stored when the `cut`th was sent: the page that sent it
// went away then. The run is let finish afterwards.
async function recordCutAt(cut: number, answers = 'aaaa'): Promise<TweakRunRecord> {
  let n = 0;
  let release!: () => void;
  let recordAtCut: TweakRunRecord | null = null;
  fakeBridge.answer('apply_tweak', (args: Record<string, unknown>) => {
    n += 1;
    const id = String(args.tweakId);
    if (n === cut) {
      [recordAtCut] = stored();
      return new Promise((r) => (release = () => r({ success: true, message: 'late', previousValue: '1', newValue: '0' })));
    }
    return answers[n - 1] === 'f'
      ? { success: false, message: `Nothing was changed: ${id} refused`, previousValue: '1', newValue: '1' }
      : { success: true, message: `Tweak '${NAME[id]}' applied`, previousValue: '1', newValue: '0' };
  });
  const run = runTweaks(PROFILE, true, { stopOnFailure: false, subject: 'Profile', name: 'Mine' });
  await vi.waitFor(() => expect(recordAtCut).not.toBeNull());
  release();
  await run;
  return recordAtCut!;
}

// History rows of changes made since the run started.
function rowOf(tweakId: string, fields: Partial<OptimisationRecord> = {}): OptimisationRecord {
  return {
    id: `row-${tweakId}`,
    tweak_id: tweakId,
    name: NAME[tweakId],
    category: 'gaming',
    previous_value: '1',
    new_value: '0',
    timestamp: Math.floor(Date.now() / 1000) + 1,
    success: 1,
    error_message: null,
    rolled_back: 0,
    rolled_back_at: null,
    undoes_id: null,
    ...fields,
  };
}

// The values as the catalogue reads them now, with `changed` laid over.
function values(changed: Record<string, string> = {}): RunFacts['values'] {
  const tweaks = reply<TweakRecord[]>('get_available_tweaks').map((t) => ({ ...t, current_value: changed[t.id] ?? t.current_value }));
  return { ok: true, value: new Map(tweaks.map((t) => [t.id, t])) };
}
const rows = (...list: OptimisationRecord[]): RunFacts['rows'] => ({ ok: true, value: list });
const unread = (error: string) => ({ ok: false as const, error });

beforeEach(() => {
  fakeBridge.reset();
  resetAppStore();
  resetSnapshotStore();
  resetTweakStore();
  localStorage.clear();
  useAppStore.setState({ isAdmin: true });
  setDialogs({ yesNo: () => true, text: () => null });
});
afterEach(() => {
  setDialogs(null);
  vi.useRealTimers();
});

const LEFT_OUT = 'Left out: Reset Keyboard Repeat Delay (Keyboard Repeat Delay sets the same value).';
const REST = '1 already in place; 1 skipped (not available in this version); 1 left out (another entry writes the same value)';

describe('a run keeps its record outside the page', () => {
  it('from before its first send until it has ended, and none for a run that sends nothing', async () => {
    const gamebar = fakeBridge.defer('apply_tweak');
    const run = runTweaks(['gamebar-tips', 'game-mode'], true, { stopOnFailure: true, subject: 'Profile', name: 'Mine' });
    await gamebar.invoked;
    const [record] = stored();
    expect(record).toMatchObject({ kind: 'tweaks', subject: 'Profile', name: 'Mine', sent: [], ended: false, inFlight: { index: 0 } });
    expect(record.entries.map((e) => [e.pageId, e.as.kind, e.target])).toEqual([['gamebar-tips', 'send', '0'], ['game-mode', 'in-place', null]]);
    gamebar.resolve({ success: true, message: 'ok', previousValue: '1', newValue: '0' });
    await run;
    expect(runRecordIds()).toEqual([]);

    // Everything in place: nothing sent, nothing kept.
    const writes = vi.spyOn(Storage.prototype, 'setItem');
    await runTweaks(['game-mode'], true, { stopOnFailure: true, subject: 'Profile' });
    expect(writes.mock.calls.filter(([key]) => key.startsWith(RUN_RECORD_PREFIX))).toEqual([]);
    writes.mockRestore();
  });

  it('writes every answer so far before each send', async () => {
    const record = await recordCutAt(3, 'af');
    expect(record.sent).toEqual([
      { index: 0, result: 'applied', message: "Tweak 'Disable Game DVR Recording' applied" },
      { index: 2, result: 'failed', message: 'Nothing was changed: menu-show-delay refused' },
    ]);
    expect(record.inFlight?.index).toBe(5);
  });
});

describe('the notice of a run whose page went away', () => {
  // Where the page went, what the history and the values read after, and
  // what the page that comes back says.
  it.each([
    [
      'the first change landed, its row written after the page went',
      1, 'aaaa', () => ({ rows: rows(rowOf('game-dvr')), values: values({ 'game-dvr': '0' }) }),
      'warning', 'Profile Interrupted',
      `Mine: The run stopped when its page was closed or reloaded: Applied 1 of 8 tweaks; ${REST}; 4 not tried. Changed: Disable Game DVR Recording. ${LEFT_OUT} Not tried: Reduce Menu Show Delay, Keyboard Repeat Delay, Disable Game Bar Tips.`,
    ],
    [
      'the first change failed, as its row says',
      1, 'aaaa', () => ({ rows: rows(rowOf('game-dvr', { success: 0, new_value: '1' })), values: values() }),
      'warning', 'Profile Interrupted',
      `Mine: The run stopped when its page was closed or reloaded: Applied 0 of 8 tweaks; ${REST}; 1 failed; 4 not tried. ${LEFT_OUT} Failed: Disable Game DVR Recording (the history records it as failed, reading 1). Not tried: Reduce Menu Show Delay, Keyboard Repeat Delay, Disable Game Bar Tips.`,
    ],
    [
      'the change under way found its value in place: no row, the value at its target (its repeat shares it)',
      2, 'aaaa', () => ({ rows: rows(), values: values({ 'game-dvr': '0', 'menu-show-delay': '0' }) }),
      'warning', 'Profile Interrupted',
      'Mine: The run stopped when its page was closed or reloaded: Applied 1 of 8 tweaks; 3 already in place; 1 skipped (not available in this version); 1 left out (another entry writes the same value); 2 not tried. ' +
        `Changed: Disable Game DVR Recording. ${LEFT_OUT} Not tried: Keyboard Repeat Delay, Disable Game Bar Tips.`,
    ],
    [
      'the change under way never landed: no row, the value as it was',
      2, 'aaaa', () => ({ rows: rows(), values: values({ 'game-dvr': '0' }) }),
      'warning', 'Profile Interrupted',
      `Mine: The run stopped when its page was closed or reloaded: Applied 1 of 8 tweaks; ${REST}; 2 failed; 2 not tried. Changed: Disable Game DVR Recording. ${LEFT_OUT} ` +
        'Failed: Reduce Menu Show Delay (it was being sent when the page went away; no history row records it, and it reads 400, not 0). Not tried: Keyboard Repeat Delay, Disable Game Bar Tips.',
    ],
    [
      'a refusal answered before, the history unreadable, the value not at its target',
      3, 'fa', () => ({ rows: unread('database is locked'), values: values({ 'menu-show-delay': '0' }) }),
      'warning', 'Profile Interrupted',
      'Mine: The run stopped when its page was closed or reloaded: Applied 2 of 8 tweaks; 1 already in place; 1 skipped (not available in this version); 1 left out (another entry writes the same value); 2 failed; 1 not tried. ' +
        `Changed: Reduce Menu Show Delay. ${LEFT_OUT} Failed: Disable Game DVR Recording (Nothing was changed: game-dvr refused); ` +
        'Keyboard Repeat Delay (it was being sent when the page went away; the history could not be read, and it reads 1, not 0). Not tried: Disable Game Bar Tips.',
    ],
    [
      'the history unreadable and the value at its target: not told either way',
      2, 'aaaa', () => ({ rows: unread('database is locked'), values: values({ 'game-dvr': '0', 'menu-show-delay': '0' }) }),
      'warning', 'Profile Interrupted',
      `Mine: The run stopped when its page was closed or reloaded: Applied 1 of 8 tweaks; ${REST}; 2 not confirmed; 2 not tried. Changed: Disable Game DVR Recording. ${LEFT_OUT} ` +
        'Not confirmed: Reduce Menu Show Delay (it reads 0, the value it writes, but the history could not be read to tell whether this run wrote it: database is locked). Not tried: Keyboard Repeat Delay, Disable Game Bar Tips.',
    ],
    [
      'nothing readable at all',
      1, 'aaaa', () => ({ rows: unread('database is locked'), values: unread('registry unavailable') }),
      'warning', 'Profile Interrupted',
      `Mine: The run stopped when its page was closed or reloaded: Applied 0 of 8 tweaks; ${REST}; 1 not confirmed; 4 not tried. ${LEFT_OUT} ` +
        'Not confirmed: Disable Game DVR Recording (it was being sent when the page went away; the history could not be read: database is locked, and the tweaks could not be read: registry unavailable). ' +
        'Not tried: Reduce Menu Show Delay, Keyboard Repeat Delay, Disable Game Bar Tips.',
    ],
    [
      'the last change landed: nothing was left to send',
      4, 'aaa', () => ({ rows: rows(rowOf('gamebar-tips')), values: values() }),
      'info', 'Profile Interrupted',
      `Mine: The run stopped when its page was closed or reloaded: Applied 5 of 8 tweaks; ${REST}. ${LEFT_OUT}`,
    ],
  ])('%s', async (_case, cut, answers, facts, type, title, message) => {
    const record = await recordCutAt(cut, answers);
    expect(unfinishedRunNotice(record, facts())).toEqual({ type, title, message });
  });

  it('a run that had ended says what its own notice would have', async () => {
    // Stopped at its refusal by its own rule; the page went during its last reads.
    fakeBridge.putBackWritesOf('menu-show-delay');
    let record: TweakRunRecord | null = null;
    fakeBridge.answer('get_available_tweaks', () => {
      [record] = stored();
      return reply('get_available_tweaks');
    });
    await runTweaks(PROFILE, true, { stopOnFailure: true, subject: 'Profile', name: 'Mine' });
    expect(record).toMatchObject({ ended: true, inFlight: null });
    expect(unfinishedRunNotice(record!, null)).toEqual({
      type: 'warning',
      title: 'Profile Partly Applied',
      message:
        `Mine: It ended while the page was away: Applied 1 of 8 tweaks; ${REST}; 2 failed; 2 not tried after the failure. Changed: Disable Game DVR Recording. ${LEFT_OUT} ` +
        "Failed: Reduce Menu Show Delay (Tweak 'Reduce Menu Show Delay' written but verification read a different value). Not tried: Keyboard Repeat Delay, Disable Game Bar Tips.",
    });
  });

  it('a restore run says what it restored', async () => {
    fakeBridge.setTweakValue('game-dvr', '0').setTweakValue('menu-show-delay', '0');
    const menu = fakeBridge.defer('restore_tweak');
    void runTweaks(['menu-show-delay', 'game-dvr'], false, { stopOnFailure: true, subject: 'Mouse and Keyboard Reset' });
    await menu.invoked;
    const [record] = stored();
    const facts = { rows: rows(rowOf('menu-show-delay', { rolled_back: 1, rolled_back_at: 1, new_value: '400' })), values: values() };
    expect(unfinishedRunNotice(record, facts)).toEqual({
      type: 'warning',
      title: 'Mouse and Keyboard Reset Interrupted',
      message: 'The run stopped when its page was closed or reloaded: Restored 1 of 2 tweaks; 1 not tried. Changed: Reduce Menu Show Delay. Not tried: Disable Game DVR Recording.',
    });
    // An apply's row is no restore's: without its own row, the value decides.
    const applyRow = { rows: rows(rowOf('menu-show-delay')), values: values({ 'menu-show-delay': '0' }) };
    expect(unfinishedRunNotice(record, applyRow).message).toBe(
      'The run stopped when its page was closed or reloaded: Restored 0 of 2 tweaks; 1 failed; 1 not tried. ' +
        'Failed: Reduce Menu Show Delay (it was being sent when the page went away; no history row records it, and it reads 0, not 400). Not tried: Disable Game DVR Recording.',
    );
    menu.resolve({ success: true, message: 'ok', previousValue: '0', newValue: '400' });
  });
});

describe('what a restore point did after its answer was lost', () => {
  const point = (items: { id: string; value: string }[]): PointRunRecord => ({
    version: 1, kind: 'restore-point', id: 'p', subject: 'Restore Point', name: 'Before games', startedAt: Date.now(), aliveAt: Date.now(), pointId: 'x', items, sentAt: Date.now(),
  });
  const items = [{ id: 'game-dvr', value: '1' }, { id: 'menu-show-delay', value: '400' }, { id: 'startup-delay', value: 'NotSet' }, { id: 'gamebar-tips', value: '1' }, { id: 'retired', value: '1' }];
  const restored = (id: string, fields: Partial<OptimisationRecord> = {}) => rowOf(id, { rolled_back_at: 1, new_value: '1', ...fields });

  it.each([
    [
      'rows of what it put back, values read for the rest',
      { rows: rows(restored('game-dvr'), restored('menu-show-delay', { success: 0 })), values: values({ 'gamebar-tips': '0' }) },
      'warning',
      '"Before games": the page went away before this restore answered, so its answer was lost. Read now: the history shows 1 put back since it was sent (Disable Game DVR Recording); ' +
        '1 failed (Reduce Menu Show Delay); 1 read the value saved in it; 1 do not: Disable Game Bar Tips (0, saved 1); 1 skipped (not available in this version).',
    ],
    [
      'the history unreadable: only the values are told',
      { rows: unread('database is locked'), values: values() },
      'warning',
      '"Before games": the page went away before this restore answered, so its answer was lost. Read now: 4 read the value saved in it; 1 skipped (not available in this version). The history could not be read: database is locked.',
    ],
    [
      'the values unreadable: nothing is claimed',
      { rows: rows(), values: unread('registry unavailable') },
      'warning',
      '"Before games": the page went away before this restore answered, so its answer was lost. The tweaks could not be read: registry unavailable.',
    ],
  ])('%s', (_case, facts, type, message) => {
    expect(pointRunNotice(point(items), facts as RunFacts)).toEqual({ type, title: 'Restore Point Not Confirmed', message });
  });
});

describe('records read back', () => {
  const good: TweakRunRecord = {
    version: 1, kind: 'tweaks', id: 'r', subject: 'Profile', name: null, startedAt: 1, aliveAt: 1, ended: false,
    entries: [
      { pageId: 'game-dvr', name: 'Disable Game DVR Recording', tweakId: 'game-dvr', on: true, target: '0', as: { kind: 'send' } },
      { pageId: 'game-dvr', name: 'Disable Game DVR Recording', tweakId: 'game-dvr', on: true, target: null, as: { kind: 'follows', lead: 0 } },
      { pageId: 'hag', name: 'hag', tweakId: null, on: true, target: null, as: { kind: 'unknown' } },
    ],
    sent: [],
    inFlight: { index: 0, sentAt: 5 },
  };
  const patch = (change: (r: Record<string, any>) => void) => {
    const r = structuredClone(good) as Record<string, any>;
    change(r);
    return JSON.stringify(r);
  };

  it('takes a record as written', () => {
    expect(runRecordOf(JSON.stringify(good))).toEqual(good);
  });

  // Anything else in the storage (an older build, a user's edit) is no
  // record: never told, and never a page that throws.
  it.each([
    ['not JSON', '{'],
    ['another version', patch((r) => (r.version = 2))],
    ['an unknown kind', patch((r) => (r.kind = 'cleanup'))],
    ['an entry following one past the list', patch((r) => (r.entries[1].as.lead = 7))],
    ['an entry following one not sent', patch((r) => (r.entries[1].as.lead = 2))],
    ['a sent entry without its target', patch((r) => (r.entries[0].target = null))],
    ['an answer of an entry never sent', patch((r) => r.sent.push({ index: 2, result: 'applied', message: '' }))],
    ['an answer of no known kind', patch((r) => r.sent.push({ index: 0, result: 'done', message: '' }))],
    ['a change under way past the list', patch((r) => (r.inFlight.index = 3))],
    ['a time that is no time', patch((r) => (r.inFlight.sentAt = 'now'))],
    ['a point whose values are not texts', JSON.stringify({ ...good, kind: 'restore-point', pointId: 'x', sentAt: 1, items: [{ id: 'a', value: 1 }] })],
  ])('refuses %s', (_case, text) => {
    expect(runRecordOf(text)).toBeNull();
  });
});

// Tabs that share one local storage, each with its own Web Locks: a tab
// that goes away lets go of what it held and of what it waited for.
class TabLocks {
  private held = new Map<string, string>();
  private waiting: { tab: string; name: string; grant: () => void }[] = [];
  private goneTabs = new Map<string, () => void>();
  private goneSignals = new Map<string, Promise<void>>();

  tab(tab: string) {
    this.goneSignals.set(tab, new Promise((r) => this.goneTabs.set(tab, r)));
    return {
      request: async (name: string, work: () => Promise<void>) => {
        if (this.held.has(name)) await new Promise<void>((grant) => this.waiting.push({ tab, name, grant }));
        this.held.set(name, tab);
        try {
          await Promise.race([work(), this.goneSignals.get(tab)]);
        } finally {
          this.held.delete(name);
          const next = this.waiting.findIndex((w) => w.name === name);
          if (next !== -1) this.waiting.splice(next, 1)[0].grant();
        }
      },
    };
  }

  gone(tab: string) {
    this.waiting = this.waiting.filter((w) => w.tab !== tab);
    this.goneTabs.get(tab)!();
  }
}

describe('which page tells a run', () => {
  let tabs: TabLocks;
  const useTab = (tab: string) => Object.defineProperty(navigator, 'locks', { value: tabs.tab(tab), configurable: true });
  beforeEach(() => {
    tabs = new TabLocks();
  });
  afterEach(() => {
    delete (navigator as { locks?: unknown }).locks;
  });

  it('a run going on in another live tab is never told; once its tab is gone, one tab tells it', async () => {
    useTab('A');
    const held = fakeBridge.defer('apply_tweak');
    void runTweaks(['game-dvr', 'gamebar-tips'], true, { stopOnFailure: true, subject: 'Profile', name: 'Mine' });
    await held.invoked;
    fakeBridge.answer('get_optimisation_history', [rowOf('game-dvr')]);
    const notices: string[][] = [];
    const stops = ['B', 'C'].map((tab) => {
      useTab(tab);
      return reportUnfinishedRuns(window, (...n) => notices.push([tab, ...n]));
    });
    await new Promise((r) => setTimeout(r, 50));
    expect(notices).toEqual([]);
    expect(fakeBridge.commands()).not.toContain('get_optimisation_history');

    tabs.gone('A');
    await vi.waitFor(() => expect(notices).toHaveLength(1));
    expect(notices[0].slice(1)).toEqual([
      'warning',
      'Profile Interrupted',
      'Mine: The run stopped when its page was closed or reloaded: Applied 1 of 2 tweaks; 1 not tried. Changed: Disable Game DVR Recording. Not tried: Disable Game Bar Tips.',
    ]);
    await new Promise((r) => setTimeout(r, 50));
    expect(notices).toHaveLength(1);
    expect(runRecordIds()).toEqual([]);
    stops.forEach((stop) => stop());
  });

  it('a run that ends in its own tab is told there only', async () => {
    useTab('A');
    const held = fakeBridge.defer('apply_tweak');
    const run = runTweaks(['gamebar-tips'], true, { stopOnFailure: true, subject: 'Profile' });
    await held.invoked;
    useTab('B');
    const notices: unknown[] = [];
    const stop = reportUnfinishedRuns(window, (...n) => notices.push(n));
    held.resolve({ success: true, message: 'ok', previousValue: '1', newValue: '0' });
    expect((await run).applied).toBe(1);
    await new Promise((r) => setTimeout(r, 50));
    expect(notices).toEqual([]);
    expect(runRecordIds()).toEqual([]);
    stop();
  });

  it('a record another tab leaves later is told too', async () => {
    useTab('B');
    const notices: unknown[] = [];
    const stop = reportUnfinishedRuns(window, (...n) => notices.push(n));
    useTab('A');
    const held = fakeBridge.defer('apply_tweak');
    void runTweaks(['gamebar-tips'], true, { stopOnFailure: true, subject: 'Profile' });
    await held.invoked;
    const [id] = runRecordIds();
    useTab('B');
    // The storage event another tab's write raises here.
    window.dispatchEvent(new StorageEvent('storage', { key: RUN_RECORD_PREFIX + id, newValue: localStorage.getItem(RUN_RECORD_PREFIX + id) }));
    fakeBridge.answer('get_optimisation_history', [rowOf('gamebar-tips')]);
    await new Promise((r) => setTimeout(r, 50));
    expect(notices).toEqual([]);
    tabs.gone('A');
    await vi.waitFor(() => expect(notices).toHaveLength(1));
    stop();
  });
});

describe('the change under way is read until it has told all it will', () => {
  // No Web Locks here: a record whose page stopped rewriting it is left.
  function leave(sentAt: number) {
    const record: TweakRunRecord = {
      version: 1, kind: 'tweaks', id: 'left', subject: 'Profile', name: null, startedAt: sentAt, aliveAt: sentAt - STALE_MS - 1, ended: false,
      entries: [{ pageId: 'game-dvr', name: NAME['game-dvr'], tweakId: 'game-dvr', on: true, target: '0', as: { kind: 'send' } }],
      sent: [],
      inFlight: { index: 0, sentAt },
    };
    localStorage.setItem(RUN_RECORD_PREFIX + record.id, JSON.stringify(record));
  }

  it('its row, written after the page came back, is waited for', async () => {
    leave(Date.now());
    let reads = 0;
    fakeBridge.answer('get_optimisation_history', () => (++reads < 2 ? [] : [rowOf('game-dvr')]));
    const notices: string[][] = [];
    reportUnfinishedRuns(window, (...n) => notices.push(n));
    await vi.waitFor(() => expect(notices).toHaveLength(1), { timeout: 5000 });
    expect(notices[0][2]).toBe('The run stopped when its page was closed or reloaded: Applied 1 of 1 tweak.');
    expect(reads).toBe(2);
  });

  it('once it had time to land, what is read is told', async () => {
    leave(Date.now() - SETTLE_MS);
    fakeBridge.answer('get_optimisation_history', []);
    const notices: string[][] = [];
    reportUnfinishedRuns(window, (...n) => notices.push(n));
    await vi.waitFor(() => expect(notices).toHaveLength(1));
    expect(notices[0][2]).toBe(
      'The run stopped when its page was closed or reloaded: Applied 0 of 1 tweak; 1 failed. Failed: Disable Game DVR Recording (it was being sent when the page went away; no history row records it, and it reads 1, not 0).',
    );
    expect(fakeBridge.commands().filter((c) => c === 'get_optimisation_history')).toHaveLength(1);
  });

  it('a page still rewriting its record is left to it', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval', 'Date'] });
    leave(Date.now());
    const key = `${RUN_RECORD_PREFIX}left`;
    const beat = () => localStorage.setItem(key, JSON.stringify({ ...JSON.parse(localStorage.getItem(key)!), aliveAt: Date.now() }));
    beat();
    fakeBridge.answer('get_optimisation_history', [rowOf('game-dvr')]);
    const notices: unknown[] = [];
    reportUnfinishedRuns(window, (...n) => notices.push(n));
    for (let i = 0; i < 6; i += 1) {
      await vi.advanceTimersByTimeAsync(STALE_MS / 2);
      beat();
    }
    expect(notices).toEqual([]);
    await vi.advanceTimersByTimeAsync(STALE_MS * 2);
    expect(notices).toHaveLength(1);
  });
});
