import { create } from 'zustand';
import { api } from '../../api/client';
import { latestRequests } from '../../api/latestRequest';
import type { TweakOutcome, TweakRecord } from '../../api/types';
import { errorText } from '../../lib/bridge';
import { applyTweak, restoreTweak } from './tweakCalls';
import { refreshSystemInfo } from '../../store/snapshotStore';
import { confirmRiskyChanges, isRiskyTweak, RISK_DECLINED } from './riskQuestion';
import { defaultIsRecommended, isApplied, NOT_AVAILABLE_REASON, tweakFor, type Catalogue } from './tweakRules';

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

// After a confirmed change the command says what it read back; that value
// is the tweak's state now, with no second read.
function noteValue(tweakId: string, value: string | undefined): void {
  if (typeof value !== 'string') return;
  const { catalogue } = useTweakStore.getState();
  const known = catalogue.get(tweakId);
  if (!known) return;
  const next = new Map(catalogue);
  next.set(tweakId, { ...known, current_value: value, is_applied: value === known.recommended_value });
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
    // A refused check still says what the registry holds now.
    noteValue(tweak.id, reply.newValue);
    const now = tweakFor(useTweakStore.getState().catalogue, tweak.id) ?? tweak;
    return { ok: false, message: reply.message || 'Unknown error', applied: isApplied(now), tweakId: tweak.id };
  }
  noteValue(tweak.id, reply.newValue);
  const after = tweakFor(useTweakStore.getState().catalogue, tweak.id) ?? tweak;
  return { ok: true, message: reply.message, applied: typeof reply.newValue === 'string' ? isApplied(after) : on, tweakId: tweak.id };
}

export interface RunOutcome {
  applied: number;
  failed: number;
  // Entries left out because the catalogue lacks them.
  skipped: number;
  // Entries left out because they already held their target (only counted
  // with `skipInPlace`).
  already: number;
  // Every refusal, in the order sent, with the catalogue's name for it.
  failures: { tweakId: string; name: string; message: string }[];
  // The first refusal's text and tweak id, null when nothing failed.
  firstError: string | null;
  firstFailedId: string | null;
  // The last accepted change's own text, null when nothing was accepted.
  lastMessage: string | null;
  // True when the run ended at its first refusal before the end of the list.
  stopped: boolean;
  // True when the risk question was answered Cancel: nothing was sent.
  declined: boolean;
  // The catalogue names of the entries changed, in the order sent, and of
  // those not sent because the run stopped first.
  changedNames: string[];
  notTriedNames: string[];
}

// A tweak that already holds what a run would write: the recommended value
// for an apply, the Windows default for a restore.
function inPlace(tweak: TweakRecord, on: boolean): boolean {
  return on ? isApplied(tweak) : tweak.current_value === tweak.original_value;
}

// Applies (or restores) a page's list of entries one after another. Entries
// the catalogue lacks are left out and counted apart; `stopOnFailure` decides
// whether a refusal ends the run or is counted and passed over; with
// `skipInPlace` an entry that already holds its target is counted as such
// and not sent. The snapshot is refreshed once at the end, not after every
// tweak.
export async function runTweaks(
  pageIds: readonly string[],
  // Apply (true) or restore (false), for the whole run or per entry.
  on: boolean | ((pageId: string) => boolean),
  { stopOnFailure, skipInPlace = false }: { stopOnFailure: boolean; skipInPlace?: boolean },
): Promise<RunOutcome> {
  const { catalogue } = useTweakStore.getState();
  const outcome: RunOutcome = {
    applied: 0,
    failed: 0,
    skipped: 0,
    already: 0,
    failures: [],
    firstError: null,
    firstFailedId: null,
    lastMessage: null,
    stopped: false,
    declined: false,
    changedNames: [],
    notTriedNames: [],
  };
  const nameOf = (id: string) => catalogue.get(id)?.name ?? id;
  const ids: string[] = [];
  const direction = new Map<string, boolean>();
  for (const pageId of pageIds) {
    const tweak = tweakFor(catalogue, pageId);
    const wanted = typeof on === 'function' ? on(pageId) : on;
    if (!tweak) outcome.skipped += 1;
    else if (ids.includes(tweak.id) || direction.has(tweak.id)) continue;
    else if (skipInPlace && inPlace(tweak, wanted)) {
      outcome.already += 1;
      direction.set(tweak.id, wanted);
    } else {
      ids.push(tweak.id);
      direction.set(tweak.id, wanted);
    }
  }
  // One question for every high-risk change of the run, before the first
  // is sent: Cancel leaves the whole run unsent rather than half done.
  const risky = ids.filter((id) => direction.get(id) !== false && isRiskyTweak(catalogue.get(id)!));
  if (risky.length > 0 && !(await confirmRiskyChanges(risky.map((id) => catalogue.get(id)!)))) {
    outcome.declined = true;
    outcome.notTriedNames = ids.map(nameOf);
    return outcome;
  }
  let changed = false;
  for (let i = 0; i < ids.length; i += 1) {
    let result: SwitchOutcome;
    try {
      result = await switchTweak(ids[i], direction.get(ids[i]) ?? true, { refresh: false, riskAnswered: true });
    } catch (err) {
      result = { ok: false, message: errorText(err), applied: false, tweakId: ids[i] };
    }
    if (result.ok) {
      outcome.applied += 1;
      outcome.lastMessage = result.message;
      outcome.changedNames.push(nameOf(ids[i]));
      changed = true;
      continue;
    }
    outcome.failed += 1;
    outcome.failures.push({ tweakId: ids[i], name: nameOf(ids[i]), message: result.message });
    if (outcome.firstError === null) {
      outcome.firstError = result.message;
      outcome.firstFailedId = ids[i];
    }
    if (stopOnFailure) {
      outcome.stopped = i < ids.length - 1;
      outcome.notTriedNames = ids.slice(i + 1).map(nameOf);
      break;
    }
  }
  if (changed) await refreshSystemInfo();
  return outcome;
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
