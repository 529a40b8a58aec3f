import type { TweakRecord } from '../../api/types';
import { adminBlocked, runTweakFor, type Catalogue } from './tweakRules';

// The rules every run of several tweaks follows, whichever page starts it
// (and the native profile and restore-point runs keep the same ones; a
// table of cases both sides read holds them together):
// - an entry the catalogue lacks is counted as unknown and never sent (an
//   entry names a tweak by its catalogue id alone, see runTweakFor);
// - entries that write one registry value cannot all hold at the end: the
//   first that sets a state (writes something other than its Windows
//   default) is kept, or the first when none does; an entry writing other
//   data there is left out and names the one kept, and an entry writing
//   the same data (a repeat of an id among them) shares the kept one's
//   outcome without a second write;
// - an entry needing administrator rights the window lacks is left out and
//   counted;
// - an entry whose value already is what it would write is counted in
//   place and not sent, so no history row says a change changed nothing;
// - everything else is sent, one after another, and ends applied, failed
//   or (after a run stopped at a failure) not tried.
// Every entry ends in exactly one of these, so the counts add up to the
// length of the list.

export type EntryResult = 'applied' | 'in-place' | 'unknown' | 'left-out' | 'needs-admin' | 'failed' | 'not-tried';

export interface RunEntry {
  pageId: string;
  // Apply (write the recommended value) or restore (the Windows default).
  on: boolean;
}

export type PlannedAs =
  | { kind: 'unknown' }
  | { kind: 'left-out'; kept: number }
  | { kind: 'follows'; lead: number }
  | { kind: 'needs-admin' }
  | { kind: 'in-place' }
  | { kind: 'send' };

export interface PlannedEntry extends RunEntry {
  tweak: TweakRecord | null;
  as: PlannedAs;
}

export interface RunPlan {
  entries: PlannedEntry[];
}

// What the results of a run are judged from: how each entry was planned
// (a plan, or the record a run keeps of one).
export interface PlannedShape {
  entries: readonly Pick<PlannedEntry, 'as'>[];
}

// One registry value, named as Windows compares names: without regard to case.
export function valueKey(tweak: Pick<TweakRecord, 'registry_path' | 'registry_value_name'>): string {
  return `${tweak.registry_path}\\${tweak.registry_value_name}`.toLowerCase();
}

// What an entry writes: the recommended value, or the Windows default.
export function targetOf(tweak: TweakRecord, on: boolean): string {
  return on ? tweak.recommended_value : tweak.original_value;
}

export function planRun(catalogue: Catalogue, entries: readonly RunEntry[], isAdmin: boolean): RunPlan {
  const planned: PlannedEntry[] = entries.map((e) => ({ ...e, tweak: runTweakFor(catalogue, e.pageId), as: { kind: 'unknown' } }));
  const groups = new Map<string, number[]>();
  planned.forEach((p, i) => {
    if (!p.tweak) return;
    const key = valueKey(p.tweak);
    groups.set(key, [...(groups.get(key) ?? []), i]);
  });
  for (const members of groups.values()) {
    const setsState = (i: number) => targetOf(planned[i].tweak!, planned[i].on) !== planned[i].tweak!.original_value;
    const kept = members.find(setsState) ?? members[0];
    const keptTweak = planned[kept].tweak!;
    const keptTarget = targetOf(keptTweak, planned[kept].on);
    for (const i of members) {
      if (i === kept) continue;
      planned[i].as = targetOf(planned[i].tweak!, planned[i].on) === keptTarget ? { kind: 'follows', lead: kept } : { kind: 'left-out', kept };
    }
    if (adminBlocked(isAdmin, undefined, keptTweak)) planned[kept].as = { kind: 'needs-admin' };
    else if (keptTweak.current_value === keptTarget) planned[kept].as = { kind: 'in-place' };
    else planned[kept].as = { kind: 'send' };
  }
  return { entries: planned };
}

// The entries a run sends, in list order.
export function sentEntries(plan: RunPlan): PlannedEntry[] {
  return plan.entries.filter((e) => e.as.kind === 'send');
}

// How many entries would be sent, and how many are left out and why: what a
// question before a run says.
export interface PlanCounts {
  send: number;
  inPlace: number;
  unknown: number;
  leftOut: number;
  needsAdmin: number;
}

export function planCounts(plan: RunPlan): PlanCounts {
  const results = plan.entries.map((_, i) => plannedResult(plan, i, new Map<number, EntryResult>()));
  const count = (r: EntryResult | 'send') => results.filter((x) => x === r).length;
  return { send: count('send'), inPlace: count('in-place'), unknown: count('unknown'), leftOut: count('left-out'), needsAdmin: count('needs-admin') };
}

// The result of entry `i`, given the results of the entries sent (by index);
// a sent entry without one is still to be sent. An entry that shares a sent
// one's write shares its result, whatever kind of result that is.
function plannedResult<R extends string>(plan: PlannedShape, i: number, sent: ReadonlyMap<number, R>): EntryResult | R | 'send' {
  const as = plan.entries[i].as;
  switch (as.kind) {
    case 'unknown':
      return 'unknown';
    case 'left-out':
      return 'left-out';
    case 'needs-admin':
      return 'needs-admin';
    case 'in-place':
      return 'in-place';
    case 'follows':
      return plannedResult(plan, as.lead, sent);
    case 'send':
      return sent.get(i) ?? 'send';
  }
}

// Every entry's result once the run has ended: `sent` holds what became of
// each entry that was sent; one that was never sent was not tried.
export function entryResults<R extends string = EntryResult>(plan: PlannedShape, sent: ReadonlyMap<number, R>): (EntryResult | R)[] {
  return plan.entries.map((_, i) => {
    const r = plannedResult(plan, i, sent);
    return r === 'send' ? 'not-tried' : r;
  });
}
