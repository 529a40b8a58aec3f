import { create } from 'zustand';
import { api } from '../../api/client';
import { latestRequests } from '../../api/latestRequest';
import type { TweakOutcome, TweakRecord } from '../../api/types';
import { errorText } from '../../lib/bridge';
import { applyTweak, restoreTweak } from './tweakCalls';
import { refreshSystemInfo } from '../../store/snapshotStore';
import { confirmRiskyChanges, RISK_DECLINED } from './riskQuestion';
import { defaultIsRecommended, isApplied, NOT_AVAILABLE_REASON, tweakFor, type Catalogue } from './tweakRules';
import { entryResults, planRun, sentEntries, valueKey, type EntryResult, type PlannedAs, type RunEntry, type RunPlan } from './runPlan';
import { keepRun, type RunLabel } from './runRecord';
import { useAppStore } from '../../store/appStore';

export interface TweakState {
  // The live catalogue by id: every tweak with the value its registry holds
  // now. Empty until the first read.
  catalogue: Catalogue;
  loading: boolean;
  // Why the last read failed; null after a good one.
  error: string | null;
  // True once any read has finished, good or failed.
  read: boolean;
}

const initial: TweakState = { catalogue: new Map(), loading: false, error: null, read: false };

export const useTweakStore = create<TweakState>()(() => ({ ...initial }));

const reads = latestRequests();

// One read gives every tweak's definition and its value now: the catalogue
// command reads each registry value, so no status is asked tweak by tweak.
export async function loadTweaks(): Promise<void> {
  const request = reads.begin();
  useTweakStore.setState({ loading: true });
  try {
    const list = await api.getAvailableTweaks();
    if (!request.isCurrent()) return;
    const catalogue = new Map<string, TweakRecord>();
    for (const t of Array.isArray(list) ? list : []) if (t && typeof t.id === 'string') catalogue.set(t.id, t);
    useTweakStore.setState({ catalogue, loading: false, error: null, read: true });
  } catch (err) {
    if (request.isCurrent()) useTweakStore.setState({ loading: false, error: errorText(err), read: true });
  }
}

export function resetTweakStore(): void {
  reads.cancelAll();
  useTweakStore.setState({ ...initial, catalogue: new Map() }, true);
}

// After a change the command says what it read back: that is the value of
// the registry value now, for the tweak sent and for every other catalogue
// entry that writes the same value (a reset beside the setting it resets),
// so every row showing that value shows it afresh.
function noteValue(tweakId: string, value: string | undefined): void {
  if (typeof value !== 'string') return;
  const { catalogue } = useTweakStore.getState();
  const known = catalogue.get(tweakId);
  if (!known) return;
  const key = valueKey(known);
  const next = new Map(catalogue);
  for (const [id, t] of catalogue) {
    if (valueKey(t) === key) next.set(id, { ...t, current_value: value, is_applied: value === t.recommended_value });
  }
  useTweakStore.setState({ catalogue: next });
}

export interface SwitchOutcome {
  ok: boolean;
  // The command's own text: its message on success, the refusal otherwise.
  message: string;
  // Whether the tweak is applied after the call, by the value read back.
  applied: boolean;
  // The catalogue id the call went to; null when nothing was sent.
  tweakId: string | null;
  // The risk question was answered Cancel, so nothing was sent.
  declined?: boolean;
  // The value already was where the call would put it: nothing was
  // written, and `message` says so.
  already?: boolean;
}

export const ALREADY_APPLIED_TITLE = 'Already Applied';
export const ALREADY_AT_DEFAULT_TITLE = 'Already at Windows Default';

// A reply of a change that found its value already at its target: the
// native side then writes nothing and answers the value read as both the
// value before and after (a write that took always moves the value).
export function wasAlreadyAtTarget(reply: TweakOutcome): boolean {
  return reply.success === true && typeof reply.newValue === 'string' && reply.previousValue === reply.newValue;
}

// Applies (on) or restores (off) the catalogue tweak behind a page entry.
// An entry the catalogue lacks is refused here and nothing is sent. An apply
// always writes the catalogue's recommended data, and one of a high-risk
// tweak only after the risk question (`riskAnswered`: a run asked it for
// all its changes at once).
export async function switchTweak(
  pageId: string,
  on: boolean,
  { refresh = true, riskAnswered = false }: { refresh?: boolean; riskAnswered?: boolean } = {},
): Promise<SwitchOutcome> {
  const tweak = tweakFor(useTweakStore.getState().catalogue, pageId);
  if (!tweak) return { ok: false, message: NOT_AVAILABLE_REASON, applied: false, tweakId: null };
  if (on && !riskAnswered && !(await confirmRiskyChanges([tweak]))) {
    return { ok: false, message: RISK_DECLINED, applied: isApplied(tweak), tweakId: tweak.id, declined: true };
  }
  const reply: TweakOutcome = on ? await applyTweak(tweak.id, { refresh }) : await restoreTweak(tweak.id, { refresh });
  if (reply.success !== true) {
    // A refused check still says what the registry holds now. A refusal
    // without a value read (a change made whose row could not be written,
    // a write refused) may still have changed it: the tweaks are read
    // again, so that no row offers the change it already made. A run reads
    // them once at its end instead.
    if (typeof reply.newValue === 'string') noteValue(tweak.id, reply.newValue);
    else if (refresh) await loadTweaks();
    const now = tweakFor(useTweakStore.getState().catalogue, tweak.id) ?? tweak;
    return { ok: false, message: reply.message || 'Unknown error', applied: isApplied(now), tweakId: tweak.id };
  }
  noteValue(tweak.id, reply.newValue);
  const after = tweakFor(useTweakStore.getState().catalogue, tweak.id) ?? tweak;
  return {
    ok: true,
    message: reply.message,
    applied: typeof reply.newValue === 'string' ? isApplied(after) : on,
    tweakId: tweak.id,
    already: wasAlreadyAtTarget(reply),
  };
}

export interface RunOutcome {
  // Entries in the list, and how each ended (see runPlan.ts): the counts add
  // up to `total`.
  total: number;
  applied: number;
  inPlace: number;
  unknown: number;
  leftOut: number;
  needsAdmin: number;
  failed: number;
  notTried: number;
  // Each entry of the list with how it ended, in list order.
  entries: { pageId: string; result: EntryResult }[];
  // Every refusal, in the order sent, with the catalogue's name for it.
  failures: { tweakId: string; name: string; message: string }[];
  // Each entry left out because another one writes its value, with the one kept.
  leftOutNames: { name: string; kept: string }[];
  // The first refusal's text and tweak id, null when nothing failed.
  firstError: string | null;
  firstFailedId: string | null;
  // The last accepted change's own text, null when nothing was accepted.
  lastMessage: string | null;
  // True when the risk question was answered Cancel: nothing was sent, and
  // the entries that would have been are counted as not tried.
  declined: boolean;
  // The catalogue names of the entries changed, in the order sent, and of
  // those not sent because the run stopped first.
  changedNames: string[];
  notTriedNames: string[];
  // Why the tweaks could not be read before the run; nothing was then sent.
  readError: string | null;
}

export function emptyOutcome(total: number): RunOutcome {
  return {
    total,
    applied: 0,
    inPlace: 0,
    unknown: 0,
    leftOut: 0,
    needsAdmin: 0,
    failed: 0,
    notTried: 0,
    entries: [],
    failures: [],
    leftOutNames: [],
    firstError: null,
    firstFailedId: null,
    lastMessage: null,
    changedNames: [],
    notTriedNames: [],
    readError: null,
    declined: false,
  };
}

// The plan of a run over the tweaks as the store holds them now, for a
// question asked before it: what would be sent and what left out.
export function planOf(pageIds: readonly string[], on: boolean | ((pageId: string) => boolean)): RunPlan {
  return planRun(useTweakStore.getState().catalogue, runEntries(pageIds, on), useAppStore.getState().isAdmin);
}

// The tweaks a run applies by a write it sends (an entry repeating one sent
// is written with it), each once: what its risk question names. Entries in
// place, left out, unknown or lacking rights write nothing and are not asked about.
function appliedBySending(plan: RunPlan): TweakRecord[] {
  const sends = (i: number): boolean => {
    const as = plan.entries[i].as;
    return as.kind === 'send' || (as.kind === 'follows' && sends(as.lead));
  };
  const tweaks = new Map<string, TweakRecord>();
  plan.entries.forEach((e, i) => {
    if (e.on && e.tweak && sends(i)) tweaks.set(e.tweak.id, e.tweak);
  });
  return [...tweaks.values()];
}

function runEntries(pageIds: readonly string[], on: boolean | ((pageId: string) => boolean)): RunEntry[] {
  return pageIds.map((pageId) => ({ pageId, on: typeof on === 'function' ? on(pageId) : on }));
}

// Applies (or restores) a page's list of entries by the run rules of
// runPlan.ts, one after another. The tweaks are read first, so what is
// already in place is judged by the registry now; `stopOnFailure` decides
// whether a refusal ends the run or is counted and passed over. The
// tweaks are read again after a run that sent anything, and the snapshot
// refreshed once, not after every tweak. What it planned and how far it got
// is kept outside the page (runRecord.ts) from its first send until it
// returns, named by `subject` and `name` for the page that may have to
// tell it: the caller says how the run went as soon as it has the outcome.
export async function runTweaks(
  pageIds: readonly string[],
  // Apply (true) or restore (false), for the whole run or per entry.
  on: boolean | ((pageId: string) => boolean),
  { stopOnFailure, ...label }: { stopOnFailure: boolean } & RunLabel,
): Promise<RunOutcome> {
  const outcome = emptyOutcome(pageIds.length);
  await loadTweaks();
  const { catalogue, error } = useTweakStore.getState();
  if (error !== null) {
    outcome.readError = error;
    outcome.notTried = pageIds.length;
    outcome.entries = pageIds.map((pageId) => ({ pageId, result: 'not-tried' }));
    return outcome;
  }
  const plan = planRun(catalogue, runEntries(pageIds, on), useAppStore.getState().isAdmin);
  const sent = new Map<number, EntryResult>();
  // One question for every high-risk change the run will send, before the
  // first is sent: Cancel leaves the whole run unsent rather than half done.
  outcome.declined = !(await confirmRiskyChanges(appliedBySending(plan)));
  let stopped = outcome.declined;
  const keeper = stopped || sentEntries(plan).length === 0 ? null : await keepRun(plan, label);
  try {
    for (const [i, entry] of plan.entries.entries()) {
      if (entry.as.kind !== 'send' || stopped) continue;
      const tweak = entry.tweak!;
      let result: SwitchOutcome;
      keeper?.sending(i);
      try {
        result = await switchTweak(tweak.id, entry.on, { refresh: false, riskAnswered: true });
      } catch (err) {
        result = { ok: false, message: errorText(err), applied: false, tweakId: tweak.id };
      }
      if (result.ok) {
        // Another window or program put it in place since the read: counted
        // in place, as the plan would have counted it.
        sent.set(i, result.already ? 'in-place' : 'applied');
        keeper?.answered(i, result.already ? 'in-place' : 'applied', result.message);
        outcome.lastMessage = result.message;
        continue;
      }
      sent.set(i, 'failed');
      keeper?.answered(i, 'failed', result.message);
      outcome.failures.push({ tweakId: tweak.id, name: tweak.name, message: result.message });
      if (outcome.firstError === null) {
        outcome.firstError = result.message;
        outcome.firstFailedId = tweak.id;
      }
      if (stopOnFailure) stopped = true;
    }
    keeper?.finished();
    countResults(namedEntries(plan), entryResults(plan, sent), outcome);
    if (sent.size > 0) {
      // What the run wrote shows wherever the tweaks are shown, also the rows
      // of entries that share a value with one sent.
      await loadTweaks();
      if (outcome.changedNames.length > 0) await refreshSystemInfo();
    }
    return outcome;
  } finally {
    keeper?.close();
  }
}

// Each planned entry with the name a notice gives it: the catalogue's, or
// the page's id for an entry the catalogue lacks.
export interface NamedEntry {
  pageId: string;
  name: string;
  as: PlannedAs;
}

function namedEntries(plan: RunPlan): NamedEntry[] {
  return plan.entries.map((e) => ({ pageId: e.pageId, name: e.tweak?.name ?? e.pageId, as: e.as }));
}

// Counts and names every entry by how it ended (`results`, in list order)
// into `outcome`: the counts, the names changed and not tried, and each
// entry left out with the one kept. An entry whose end could not be told
// is left for the caller to say.
export function countResults(entries: readonly NamedEntry[], results: readonly (EntryResult | 'unconfirmed')[], outcome: RunOutcome): void {
  results.forEach((r, i) => {
    const entry = entries[i];
    if (r === 'unconfirmed') return;
    outcome.entries.push({ pageId: entry.pageId, result: r });
    if (r === 'applied') {
      outcome.applied += 1;
      if (entry.as.kind === 'send') outcome.changedNames.push(entry.name);
    } else if (r === 'in-place') outcome.inPlace += 1;
    else if (r === 'unknown') outcome.unknown += 1;
    else if (r === 'needs-admin') outcome.needsAdmin += 1;
    else if (r === 'failed') outcome.failed += 1;
    else if (r === 'not-tried') {
      outcome.notTried += 1;
      if (entry.as.kind === 'send') outcome.notTriedNames.push(entry.name);
    } else {
      outcome.leftOut += 1;
      const as = entry.as as { kind: 'left-out'; kept: number };
      outcome.leftOutNames.push({ name: entry.name, kept: entries[as.kept].name });
    }
  });
}

// What a tweak control offers, by the one set of rules every page uses.
export type TweakControlState =
  | { kind: 'unavailable'; reason: string }
  | { kind: 'apply'; tweak: TweakRecord }
  | { kind: 'restore'; tweak: TweakRecord }
  | { kind: 'at-default'; tweak: TweakRecord };

export function controlState(catalogue: Catalogue, pageId: string): TweakControlState {
  const tweak = tweakFor(catalogue, pageId);
  if (!tweak) return { kind: 'unavailable', reason: NOT_AVAILABLE_REASON };
  if (!isApplied(tweak)) return { kind: 'apply', tweak };
  return defaultIsRecommended(tweak) ? { kind: 'at-default', tweak } : { kind: 'restore', tweak };
}
