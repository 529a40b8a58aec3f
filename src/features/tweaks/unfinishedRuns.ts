import { api } from '../../api/client';
import type { OptimisationRecord, TweakRecord } from '../../api/types';
import { errorText, IS_APP_WINDOW } from '../../lib/bridge';
import { registryValueText } from '../../lib/format';
import { historyRowsOf } from '../history/historyRows';
import { entryResults, type EntryResult } from './runPlan';
import { outcomeNames, runCountsText, runNotice, runNoticeType, type RunNotice } from './runNotice';
import {
  readRunRecord,
  removeRunRecord,
  RUN_RECORD_PREFIX,
  runRecordIds,
  whenRunLeft,
  type PointRunRecord,
  type RecordedEntry,
  type TweakRunRecord,
} from './runRecord';
import { countResults, emptyOutcome, type RunOutcome } from './tweakStore';
import { UNSEEN_LEAD } from './unseenRuns';

// The page shown after a run's page went away mid-run tells what the run
// did and what it did not try, from the record the run kept (runRecord.ts)
// and from what the native side reads now: the entries that answered are
// in the record; whether the one under way landed is read from the
// history and the values; those never sent were not tried.

// How long after a change was sent its row may still come: a change waits
// up to 10 seconds for another to end, and its row up to 5 for the database.
export const SETTLE_MS = 15_000;
const READ_AGAIN_MS = 1000;

type Read<T> = { ok: true; value: T } | { ok: false; error: string };

// The history's newest rows and every tweak's value, as read at one time.
export interface RunFacts {
  rows: Read<OptimisationRecord[]>;
  values: Read<ReadonlyMap<string, TweakRecord>>;
}

async function readFacts(): Promise<RunFacts> {
  const [rows, tweaks] = await Promise.allSettled([api.getOptimisationHistory(), api.getAvailableTweaks()]);
  return {
    rows: rows.status === 'fulfilled' ? { ok: true, value: historyRowsOf(rows.value) } : { ok: false, error: errorText(rows.reason) },
    values:
      tweaks.status === 'fulfilled'
        ? { ok: true, value: new Map((Array.isArray(tweaks.value) ? tweaks.value : []).map((t) => [t.id, t])) }
        : { ok: false, error: errorText(tweaks.reason) },
  };
}

// The history row of a change of `tweakId` made at or after `sentAt` (the
// page's clock, ms; rows keep whole seconds of the same clock), oldest
// first: an apply's row, a restore to the default's (a rollback row), or a
// restore point's. Rows come newest first.
type ChangeKind = 'apply' | 'restore' | 'point';

function kindOf(row: OptimisationRecord): ChangeKind {
  if (row.rolled_back === 1) return 'restore';
  return row.rolled_back_at === null || row.rolled_back_at === undefined ? 'apply' : 'point';
}

export function rowSince(rows: readonly OptimisationRecord[], tweakId: string, kind: ChangeKind, sentAt: number): OptimisationRecord | null {
  const since = Math.floor(sentAt / 1000);
  for (let i = rows.length - 1; i >= 0; i -= 1) {
    const row = rows[i];
    if (row.tweak_id === tweakId && row.timestamp >= since && kindOf(row) === kind) return row;
  }
  return null;
}

// What became of the entry that was under way when the page went away.
export type InFlightEnd = { result: 'applied' | 'in-place' } | { result: 'failed'; message: string } | { result: 'unconfirmed'; why: string };

export function inFlightEnd(entry: RecordedEntry, sentAt: number, facts: RunFacts): InFlightEnd {
  const tweakId = entry.tweakId!;
  const target = entry.target!;
  const row = facts.rows.ok ? rowSince(facts.rows.value, tweakId, entry.on ? 'apply' : 'restore', sentAt) : null;
  if (row !== null) {
    if (row.success === 1) return { result: 'applied' };
    const why = row.error_message ? `: ${row.error_message}` : '';
    return { result: 'failed', message: `the history records it as failed, reading ${registryValueText(row.new_value)}${why}` };
  }
  const now = facts.values.ok ? facts.values.value.get(tweakId)?.current_value : undefined;
  if (!facts.values.ok || now === undefined) {
    const values = facts.values.ok ? 'it is not among the tweaks read now' : `the tweaks could not be read: ${facts.values.error}`;
    const history = facts.rows.ok ? 'no history row records it' : `the history could not be read: ${facts.rows.error}`;
    return { result: 'unconfirmed', why: `it was being sent when the page went away; ${history}, and ${values}` };
  }
  // A value away from what the change writes was not changed by it, whatever
  // the history says.
  if (now !== target) {
    const history = facts.rows.ok ? 'no history row records it' : 'the history could not be read';
    return { result: 'failed', message: `it was being sent when the page went away; ${history}, and it reads ${registryValueText(now)}, not ${registryValueText(target)}` };
  }
  // At its target without a row: a change finds it there and writes nothing.
  if (facts.rows.ok) return { result: 'in-place' };
  return {
    result: 'unconfirmed',
    why: `it reads ${registryValueText(now)}, the value it writes, but the history could not be read to tell whether this run wrote it: ${facts.rows.error}`,
  };
}

// Whether the change under way has told all it will: its row is there.
function inFlightSettled(record: TweakRunRecord, facts: RunFacts): boolean {
  if (record.inFlight === null) return true;
  const entry = record.entries[record.inFlight.index];
  return facts.rows.ok && rowSince(facts.rows.value, entry.tweakId!, entry.on ? 'apply' : 'restore', record.inFlight.sentAt) !== null;
}

const INTERRUPTED_LEAD = 'The run stopped when its page was closed or reloaded';

// The notice of a run its page did not see end: one that was cut (the
// entries never sent were not tried) or one that ended and only its notice
// was lost. `facts` is what was read for the entry under way.
export function unfinishedRunNotice(record: TweakRunRecord, facts: RunFacts | null): RunNotice {
  const sent = new Map<number, EntryResult | 'unconfirmed'>(record.sent.map((s) => [s.index, s.result]));
  const failures = record.sent.filter((s) => s.result === 'failed').map((s) => ({ index: s.index, message: s.message }));
  const unconfirmed: { name: string; why: string }[] = [];
  if (record.inFlight !== null && facts !== null) {
    const { index, sentAt } = record.inFlight;
    const entry = record.entries[index];
    const end = inFlightEnd(entry, sentAt, facts);
    sent.set(index, end.result);
    if (end.result === 'failed') failures.push({ index, message: end.message });
    if (end.result === 'unconfirmed') unconfirmed.push({ name: entry.name, why: end.why });
  }
  const results = entryResults(record, sent);
  const outcome: RunOutcome = emptyOutcome(record.entries.length);
  countResults(record.entries, results, outcome);
  outcome.failures = failures.map((f) => ({ tweakId: record.entries[f.index].tweakId ?? '', name: record.entries[f.index].name, message: f.message }));
  const named = record.name === null ? '' : `${record.name}: `;
  // One that had ended lost only its notice: the one its page would have shown.
  if (record.ended) return runNotice(outcome, record.subject, { prefix: `${named}${UNSEEN_LEAD}: ` });
  const verb = record.entries.every((e) => !e.on) ? 'Restored' : 'Applied';
  // An entry that shares the unconfirmed one's write is as unconfirmed.
  const counts = runCountsText(outcome, verb, { notTriedWhy: '', unconfirmed: results.filter((r) => r === 'unconfirmed').length });
  return {
    type: unconfirmed.length > 0 ? 'warning' : runNoticeType(outcome),
    title: `${record.subject} Interrupted`,
    message: `${named}${INTERRUPTED_LEAD}: ${counts}${outcomeNames(outcome, unconfirmed)}`,
  };
}

// What a restore point's run did, as read after its answer was lost: each
// value it holds put back (a row of it since it was sent), failed, reading
// the value saved, or not; ids the catalogue lacks are skipped as the run
// skips them.
export function pointRunNotice(record: PointRunRecord, facts: RunFacts): RunNotice {
  const named = record.name === null ? '' : `"${record.name}": `;
  const lead = `${named}the page went away before this restore answered, so its answer was lost.`;
  const unread: string[] = [];
  if (!facts.rows.ok) unread.push(`The history could not be read: ${facts.rows.error}.`);
  if (!facts.values.ok) unread.push(`The tweaks could not be read: ${facts.values.error}.`);
  const title = 'Restore Point Not Confirmed';
  if (!facts.values.ok) return { type: 'warning', title, message: `${lead} ${unread.join(' ')}` };
  const tweaks = facts.values.value;
  const putBack: string[] = [];
  const failed: string[] = [];
  const asSaved: string[] = [];
  const notAsSaved: string[] = [];
  let skipped = 0;
  for (const item of record.items) {
    const tweak = tweaks.get(item.id);
    if (!tweak) {
      skipped += 1;
      continue;
    }
    const row = facts.rows.ok ? rowSince(facts.rows.value, item.id, 'point', record.sentAt) : null;
    const saved = item.value === 'NotSet' ? tweak.original_value : item.value;
    if (row !== null && row.success === 1) putBack.push(tweak.name);
    else if (row !== null) failed.push(tweak.name);
    else if (tweak.current_value === saved) asSaved.push(tweak.name);
    else notAsSaved.push(`${tweak.name} (${registryValueText(tweak.current_value)}, saved ${registryValueText(saved)})`);
  }
  const parts: string[] = [];
  if (facts.rows.ok) parts.push(`the history shows ${putBack.length} put back since it was sent${putBack.length > 0 ? ` (${putBack.join(', ')})` : ''}`);
  if (failed.length > 0) parts.push(`${failed.length} failed (${failed.join(', ')})`);
  parts.push(`${asSaved.length} read the value saved in it`);
  if (notAsSaved.length > 0) parts.push(`${notAsSaved.length} do not: ${notAsSaved.join(', ')}`);
  if (skipped > 0) parts.push(`${skipped} skipped (not available in this version)`);
  const read = `Read now: ${parts.join('; ')}.`;
  return {
    type: failed.length > 0 || notAsSaved.length > 0 || unread.length > 0 ? 'warning' : 'info',
    title,
    message: [lead, read, ...unread].join(' '),
  };
}

// Whether a restore point's run has told all it will: every value it holds
// either has its row since it was sent or reads as saved.
function pointSettled(record: PointRunRecord, facts: RunFacts): boolean {
  if (!facts.rows.ok || !facts.values.ok) return false;
  const rows = facts.rows.value;
  const tweaks = facts.values.value;
  return record.items.every((item) => {
    const tweak = tweaks.get(item.id);
    if (!tweak) return true;
    const saved = item.value === 'NotSet' ? tweak.original_value : item.value;
    return tweak.current_value === saved || rowSince(rows, item.id, 'point', record.sentAt) !== null;
  });
}

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

// Reads until what was under way has settled, or until it had time to.
async function settledFacts(sentAt: number, settled: (facts: RunFacts) => boolean): Promise<RunFacts> {
  for (;;) {
    const facts = await readFacts();
    if (settled(facts) || Date.now() >= sentAt + SETTLE_MS) return facts;
    await pause(READ_AGAIN_MS);
  }
}

type Notify = (type: RunNotice['type'], title: string, message: string) => void;

async function tellRun(id: string, notify: Notify): Promise<void> {
  const record = readRunRecord(id);
  if (record === null) {
    // Nothing left, or a record this build cannot read: it is not told.
    removeRunRecord(id);
    return;
  }
  let notice: RunNotice;
  if (record.kind === 'restore-point') {
    notice = pointRunNotice(record, await settledFacts(record.sentAt, (f) => pointSettled(record, f)));
  } else {
    const facts = record.inFlight === null ? null : await settledFacts(record.inFlight.sentAt, (f) => inFlightSettled(record, f));
    notice = unfinishedRunNotice(record, facts);
  }
  // Told once: the record goes only after its notice.
  notify(notice.type, notice.title, notice.message);
  removeRunRecord(id);
}

// Tells each run left unfinished by a page that went away: those found now,
// and those another tab of the app leaves later (its records show up here
// as storage events). A run whose page still lives is waited for, never
// told; once it ends, its record is gone.
export function reportUnfinishedRuns(target: Window, notify: Notify): () => void {
  if (!IS_APP_WINDOW) return () => {};
  const watched = new Set<string>();
  const watch = (id: string) => {
    if (watched.has(id)) return;
    watched.add(id);
    void whenRunLeft(id, () => tellRun(id, notify));
  };
  runRecordIds().forEach(watch);
  const listener = (event: StorageEvent) => {
    if (event.key !== null && event.key.startsWith(RUN_RECORD_PREFIX) && event.newValue !== null) watch(event.key.slice(RUN_RECORD_PREFIX.length));
  };
  target.addEventListener('storage', listener);
  return () => target.removeEventListener('storage', listener);
}
