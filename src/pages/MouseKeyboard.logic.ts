import type { TweakRecord, TweakStatus } from '../api/types';
import { INITIAL_CONTROLS, type ControlField, type Controls, type TweakBinding } from './MouseKeyboard.data';

export interface ReadControl {
  value: number | boolean;
  // The registry holds a value the control cannot show exactly, so what it
  // shows is the nearest reading, not the value itself.
  guessed: boolean;
  current: string;
}

export type Statuses = Partial<Record<string, TweakStatus | null>>;
export type ReadMap = Partial<Record<ControlField, ReadControl>>;

// What a control shows for the value read back.
export function controlFromStatus(b: TweakBinding, s: TweakStatus): ReadControl {
  if (b.kind === 'switch') {
    if (s.current === s.recommended) return { value: b.recommendedState, guessed: false, current: s.current };
    if (s.current === s.original) return { value: !b.recommendedState, guessed: false, current: s.current };
    return { value: b.guess(s.current), guessed: true, current: s.current };
  }
  const exact = b.fromText(s.current);
  if (exact !== null) return { value: exact, guessed: false, current: s.current };
  const fallback = b.fromText(s.original) ?? (INITIAL_CONTROLS[b.field] as number);
  return { value: fallback, guessed: true, current: s.current };
}

// What each control shows for the statuses read; a control whose status
// could not be read has none.
export function readControlsOf(bindings: readonly TweakBinding[], statuses: Statuses): ReadMap {
  const read: ReadMap = {};
  for (const b of bindings) {
    const s = statuses[b.tweakId];
    if (s) read[b.field] = controlFromStatus(b, s);
  }
  return read;
}

// The values the controls read show, by field.
export function valuesOf(read: ReadMap): Partial<Controls> {
  return Object.fromEntries(Object.entries(read).map(([field, seen]) => [field, seen!.value])) as Partial<Controls>;
}

// The registry text a control's shown value stands for, null when none. A
// slider is read-only and written only through its own row's button, so a
// save never writes it.
export function textFor(b: TweakBinding, value: number | boolean, s: TweakStatus): string | null {
  if (b.kind === 'slider') return null;
  if (value === b.recommendedState) return s.recommended;
  // With one value for both states, the other state has nothing to write.
  return s.original !== s.recommended ? s.original : null;
}

export interface SaveStep {
  binding: TweakBinding;
  action: 'apply' | 'restore';
}

export interface SavePlan {
  steps: SaveStep[];
  // Moved to a value that is neither the recommended one nor the default.
  notWritten: TweakBinding[];
  // Untouched controls whose registry value the tweak cannot write, and
  // controls whose value could not be read.
  leftAsTheyWere: TweakBinding[];
}

// A changed control showing the recommended value applies its tweak, one
// showing the Windows default restores it; anything else is not written, and
// an untouched control writes nothing.
export function planSave(
  bindings: readonly TweakBinding[],
  controls: Controls,
  statuses: Statuses,
  read: ReadMap,
): SavePlan {
  const plan: SavePlan = { steps: [], notWritten: [], leftAsTheyWere: [] };
  for (const b of bindings) {
    const status = statuses[b.tweakId];
    const seen = read[b.field];
    const value = controls[b.field];
    if (!status || !seen) {
      plan.leftAsTheyWere.push(b);
      continue;
    }
    // An untouched control already shows what the registry holds: writing
    // it again would change nothing and only add a history row.
    if (value === seen.value) {
      if (seen.guessed) plan.leftAsTheyWere.push(b);
      continue;
    }
    const text = textFor(b, value, status);
    if (text !== null && text === status.current) continue;
    if (text !== null && text === status.recommended) plan.steps.push({ binding: b, action: 'apply' });
    else if (text !== null && text === status.original) plan.steps.push({ binding: b, action: 'restore' });
    else plan.notWritten.push(b);
  }
  return plan;
}

const labels = (list: readonly TweakBinding[]) => list.map((b) => b.label).join(', ');

// The notice after a save that went through: what was set and what was not.
export function savedMessage(done: string, plan: SavePlan): string {
  let text = done;
  if (plan.notWritten.length > 0) {
    text += `. Not written, as only the recommended value or the Windows default can be set: ${labels(plan.notWritten)}`;
  }
  if (plan.leftAsTheyWere.length > 0) text += `. Left as they were: ${labels(plan.leftAsTheyWere)}`;
  return text;
}

// A catalogue entry as the status the controls are built from; null for an
// id the catalogue lacks.
export function statusOf(t: TweakRecord | undefined): TweakStatus | null {
  if (!t) return null;
  return { current: t.current_value, original: t.original_value, recommended: t.recommended_value, isApplied: t.current_value === t.recommended_value };
}

// Why a slider is read-only: a tweak writes one fixed value or puts the
// Windows default back, so no other position could be saved.
export function sliderReason(b: TweakBinding, s: TweakStatus | null | undefined): string {
  if (!s || b.kind !== 'slider') return 'Read-only: the current value could not be read';
  const shown = (text: string) => {
    const n = b.fromText(text);
    return n === null ? text : `${n} ${b.unit}`.trim();
  };
  if (s.original === s.recommended) return `Read-only: Quillbright can only set the Windows default (${shown(s.original)})`;
  return `Read-only: Quillbright can only set the recommended value (${shown(s.recommended)}) or the Windows default (${shown(s.original)})`;
}

// The page's controls whose value is not a Windows default now: the only
// ones a reset has anything to write to. A value Windows never writes stays
// absent, and a default of Windows' own is not swapped for the tweak's.
export function notAtDefault(bindings: readonly TweakBinding[], statuses: Statuses): TweakBinding[] {
  return bindings.filter((b) => {
    const s = statuses[b.tweakId];
    return s && s.current !== s.original && !(b.alsoWindowsDefault ?? []).includes(s.current);
  });
}

// Whether a save has anything to report beyond "nothing changed".
export function changesNothing(plan: SavePlan): boolean {
  return plan.steps.length === 0 && plan.notWritten.length === 0;
}
