import { HOST_KEEPS_RUN_ANSWERS, IS_APP_WINDOW } from '../../lib/bridge';
import { uuidV4 } from '../../lib/uuid';
import { targetOf, type PlannedAs, type RunPlan } from './runPlan';

// A run of several changes that a page drives sends them one at a time, so
// a page that goes away mid-run (reloaded, closed, its engine restarted
// after a cancelled sign-out, its renderer crashed) drops the rest, and the
// answer of the change under way reaches nobody. The run therefore keeps
// what it planned and how far it got in the local storage of the app's
// origin, which outlives the page: written before each change is sent,
// removed once the run has ended and its page has heard how. The page
// shown next finds a record left behind and says what the run did and what
// it did not try (unfinishedRuns.ts).
//
// One key per run, so that two tabs running at once never rewrite each
// other's record; the interface store's own key ("quillbright-app") is left
// as it is.
export const RUN_RECORD_PREFIX = 'quillbright-unfinished-run:';

// What a run is called in its notices: "Profile", with the profile's name.
export interface RunLabel {
  subject: string;
  name?: string;
}

export interface RecordedEntry {
  pageId: string;
  // The catalogue's name, or the page's id for an entry the catalogue lacks.
  name: string;
  tweakId: string | null;
  on: boolean;
  // What sending it writes; null when it is not sent.
  target: string | null;
  as: PlannedAs;
}

export type SentResult = 'applied' | 'in-place' | 'failed';

export interface SentEntry {
  index: number;
  result: SentResult;
  // The command's own text; what a failure is named with.
  message: string;
}

interface RecordBase {
  version: 1;
  id: string;
  subject: string;
  name: string | null;
  startedAt: number;
  // Rewritten while the run's page lives, where the engine has no Web
  // Locks to tell that (see holdRun).
  aliveAt: number;
}

// A run of tweak changes sent one by one.
export interface TweakRunRecord extends RecordBase {
  kind: 'tweaks';
  entries: RecordedEntry[];
  // The entries that answered, in the order sent.
  sent: SentEntry[];
  // The entry sent last whose answer had not come when the record was
  // written, with the page's time of sending (ms).
  inFlight: { index: number; sentAt: number } | null;
  // Every entry it would send has answered (or it stopped at a failure by
  // its own rule): only its notice was not shown.
  ended: boolean;
}

// A restore point put back by the native side in one command, whose answer
// goes to the page that sent it.
export interface PointRunRecord extends RecordBase {
  kind: 'restore-point';
  pointId: string;
  // The values the point holds, by catalogue id.
  items: { id: string; value: string }[];
  sentAt: number;
}

export type RunRecord = TweakRunRecord | PointRunRecord;

const AS_KINDS = ['unknown', 'left-out', 'follows', 'needs-admin', 'in-place', 'send'] as const;
const SENT_RESULTS: readonly SentResult[] = ['applied', 'in-place', 'failed'];

const isText = (v: unknown): v is string => typeof v === 'string';
const isTime = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 0;
const isIndex = (v: unknown, length: number): v is number => Number.isInteger(v) && (v as number) >= 0 && (v as number) < length;

function plannedAsOf(v: unknown, length: number): PlannedAs | null {
  if (typeof v !== 'object' || v === null) return null;
  const as = v as Record<string, unknown>;
  if (!(AS_KINDS as readonly unknown[]).includes(as.kind)) return null;
  if (as.kind === 'follows') return isIndex(as.lead, length) ? { kind: 'follows', lead: as.lead } : null;
  if (as.kind === 'left-out') return isIndex(as.kept, length) ? { kind: 'left-out', kept: as.kept } : null;
  return { kind: as.kind as 'unknown' | 'needs-admin' | 'in-place' | 'send' };
}

function entryOf(v: unknown, length: number): RecordedEntry | null {
  if (typeof v !== 'object' || v === null) return null;
  const e = v as Record<string, unknown>;
  const as = plannedAsOf(e.as, length);
  if (!as || !isText(e.pageId) || !isText(e.name) || typeof e.on !== 'boolean') return null;
  if (!(e.tweakId === null || isText(e.tweakId)) || !(e.target === null || isText(e.target))) return null;
  // What is sent names its tweak and what it writes.
  if (as.kind === 'send' && (e.tweakId === null || e.target === null)) return null;
  return { pageId: e.pageId, name: e.name, tweakId: e.tweakId, on: e.on, target: e.target, as };
}

// A stored text read back as a record; null for anything else. What is in
// the storage is outside input (an older build, another program, a user's
// edit): every member is checked, and a record that refers past its own
// entries, or follows an entry that is not sent, is refused whole.
export function runRecordOf(text: string | null): RunRecord | null {
  if (text === null) return null;
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof v !== 'object' || v === null) return null;
  const r = v as Record<string, unknown>;
  if (r.version !== 1 || !isText(r.id) || !isText(r.subject) || !(r.name === null || isText(r.name))) return null;
  if (!isTime(r.startedAt) || !isTime(r.aliveAt)) return null;
  const base: RecordBase = { version: 1, id: r.id, subject: r.subject, name: r.name, startedAt: r.startedAt, aliveAt: r.aliveAt };
  if (r.kind === 'restore-point') {
    if (!isText(r.pointId) || !isTime(r.sentAt) || !Array.isArray(r.items)) return null;
    const items = r.items.filter((i): i is { id: string; value: string } => typeof i === 'object' && i !== null && isText(i.id) && isText(i.value));
    if (items.length !== r.items.length) return null;
    return { ...base, kind: 'restore-point', pointId: r.pointId, items: items.map(({ id, value }) => ({ id, value })), sentAt: r.sentAt };
  }
  if (r.kind !== 'tweaks' || !Array.isArray(r.entries) || !Array.isArray(r.sent) || typeof r.ended !== 'boolean') return null;
  const length = r.entries.length;
  const entries = r.entries.map((e) => entryOf(e, length));
  if (entries.some((e) => e === null)) return null;
  const all = entries as RecordedEntry[];
  const sendsAt = (i: number) => all[i].as.kind === 'send';
  if (all.some((e) => e.as.kind === 'follows' && !sendsAt(e.as.lead))) return null;
  const sent: SentEntry[] = [];
  for (const s of r.sent) {
    if (typeof s !== 'object' || s === null) return null;
    const { index, result, message } = s as Record<string, unknown>;
    if (!isIndex(index, length) || !sendsAt(index) || !(SENT_RESULTS as readonly unknown[]).includes(result) || !isText(message)) return null;
    sent.push({ index, result: result as SentResult, message });
  }
  let inFlight: TweakRunRecord['inFlight'] = null;
  if (r.inFlight !== null) {
    const f = r.inFlight as Record<string, unknown> | undefined;
    if (typeof f !== 'object' || f === null || !isIndex(f.index, length) || !sendsAt(f.index) || !isTime(f.sentAt)) return null;
    inFlight = { index: f.index, sentAt: f.sentAt };
  }
  return { ...base, kind: 'tweaks', entries: all, sent, inFlight, ended: r.ended };
}

// The storage, or null where the engine refuses it: a run then goes on
// without a record, as it did before records were kept.
function storage(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readRunRecord(id: string): RunRecord | null {
  try {
    return runRecordOf(storage()?.getItem(RUN_RECORD_PREFIX + id) ?? null);
  } catch {
    return null;
  }
}

export function writeRunRecord(record: RunRecord): void {
  try {
    storage()?.setItem(RUN_RECORD_PREFIX + record.id, JSON.stringify(record));
  } catch (err) {
    console.warn(`Unable to keep the record of run ${record.id}:`, err);
  }
}

export function removeRunRecord(id: string): void {
  try {
    storage()?.removeItem(RUN_RECORD_PREFIX + id);
  } catch {
    // unreachable storage holds nothing to remove
  }
}

// The ids of every run record stored now.
export function runRecordIds(): string[] {
  const s = storage();
  if (!s) return [];
  const ids: string[] = [];
  try {
    for (let i = 0; i < s.length; i += 1) {
      const key = s.key(i);
      if (key !== null && key.startsWith(RUN_RECORD_PREFIX)) ids.push(key.slice(RUN_RECORD_PREFIX.length));
    }
  } catch {
    return [];
  }
  return ids;
}

// Whether the page that keeps a run still lives. A run's page holds a Web
// Lock named for the run until the run has ended; the engine lets go of it
// when the page goes away, however it goes, so another page waiting for the
// lock is let in only once no live page keeps the run, and only one page at
// a time. Where the engine has no Web Locks, the page rewrites the record's
// `aliveAt` every few seconds instead, and a record not rewritten for a
// while is taken as left behind.
export const HEARTBEAT_MS = 2000;
export const STALE_MS = 10_000;

interface LockManagerLike {
  request(name: string, callback: () => Promise<void>): Promise<void>;
}

function lockManager(): LockManagerLike | null {
  const locks = (globalThis.navigator as { locks?: LockManagerLike } | undefined)?.locks;
  return locks && typeof locks.request === 'function' ? locks : null;
}

const lockName = (id: string) => `quillbright-run:${id}`;

// Holds run `id` for this page; resolves once held, with the release.
// `touch` rewrites the record's `aliveAt` (engines without Web Locks).
async function holdRun(id: string, touch: () => void): Promise<() => void> {
  const locks = lockManager();
  if (!locks) {
    const timer = setInterval(touch, HEARTBEAT_MS);
    return () => clearInterval(timer);
  }
  return new Promise<() => void>((held) => {
    locks
      .request(lockName(id), () => new Promise<void>((release) => held(release)))
      .catch((err) => {
        console.warn(`Unable to hold run ${id}:`, err);
        held(() => {});
      });
  });
}

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

// Runs `work` once no live page keeps run `id` (at once when its page is
// gone), holding the run meanwhile so that no other page reports it too.
// Resolves once `work` has run, or once the record is gone unreported.
export async function whenRunLeft(id: string, work: () => Promise<void>): Promise<void> {
  const locks = lockManager();
  if (locks) {
    try {
      await locks.request(lockName(id), work);
    } catch (err) {
      console.warn(`Unable to wait for run ${id}:`, err);
    }
    return;
  }
  for (;;) {
    const record = readRunRecord(id);
    if (record === null) return;
    if (Date.now() - record.aliveAt > STALE_MS) break;
    await pause(HEARTBEAT_MS);
  }
  // Kept alive while it is reported, so that a second page leaves it be.
  const touch = () => {
    const record = readRunRecord(id);
    if (record) writeRunRecord({ ...record, aliveAt: Date.now() });
  };
  touch();
  const timer = setInterval(touch, HEARTBEAT_MS);
  try {
    await work();
  } finally {
    clearInterval(timer);
  }
}

// The page's side of a run of tweak changes: what it writes before each
// send and once it has ended. Outside the application (the preview in a
// plain browser) nothing is kept.
export interface RunKeeper {
  // Before entry `index` is sent: every answer so far, and this one in flight.
  sending(index: number): void;
  answered(index: number, result: SentResult, message: string): void;
  // Every send has answered; what is left is telling the page.
  finished(): void;
  // The run has been told: the record goes, and the page lets go of it.
  close(): void;
}

const NO_KEEPER: RunKeeper = { sending() {}, answered() {}, finished() {}, close() {} };

// Holds `record` for this page and writes it on demand; `close` removes it
// (when it was written) and lets go of it.
async function keepRecord(record: RunRecord): Promise<{ write(): void; close(): void }> {
  let written = false;
  const write = () => {
    record.aliveAt = Date.now();
    writeRunRecord(record);
    written = true;
  };
  const release = await holdRun(record.id, () => written && write());
  return {
    write,
    close() {
      if (written) removeRunRecord(record.id);
      release();
    },
  };
}

function recordBase(label: RunLabel): RecordBase {
  const now = Date.now();
  return { version: 1, id: uuidV4(), subject: label.subject, name: label.name ?? null, startedAt: now, aliveAt: now };
}

export async function keepRun(plan: RunPlan, label: RunLabel): Promise<RunKeeper> {
  if (!IS_APP_WINDOW || storage() === null) return NO_KEEPER;
  const record: TweakRunRecord = {
    ...recordBase(label),
    kind: 'tweaks',
    entries: plan.entries.map((e) => ({
      pageId: e.pageId,
      name: e.tweak?.name ?? e.pageId,
      tweakId: e.tweak?.id ?? null,
      on: e.on,
      target: e.tweak && e.as.kind === 'send' ? targetOf(e.tweak, e.on) : null,
      as: e.as,
    })),
    sent: [],
    inFlight: null,
    ended: false,
  };
  const kept = await keepRecord(record);
  let sentAny = false;
  return {
    sending(index) {
      record.inFlight = { index, sentAt: Date.now() };
      sentAny = true;
      kept.write();
    },
    answered(index, result, message) {
      record.sent.push({ index, result, message });
      record.inFlight = null;
    },
    finished() {
      record.ended = true;
      record.inFlight = null;
      // A run that sent nothing has nothing to tell a later page.
      if (sentAny) kept.write();
    },
    close: kept.close,
  };
}

// A restore point put back in one native command: kept from just before it
// is sent until its answer has been told. The Windows host keeps such an
// answer for the page that comes back itself (unseenRuns.ts), so there is
// nothing to keep there.
export async function keepPointRestore(point: { id: string; name: string }, items: { id: string; value: string }[]): Promise<{ close(): void }> {
  if (!IS_APP_WINDOW || HOST_KEEPS_RUN_ANSWERS || storage() === null) return { close() {} };
  const base = recordBase({ subject: 'Restore Point', name: point.name });
  const record: PointRunRecord = { ...base, kind: 'restore-point', pointId: point.id, items, sentAt: base.startedAt };
  const kept = await keepRecord(record);
  record.sentAt = Date.now();
  kept.write();
  return kept;
}
