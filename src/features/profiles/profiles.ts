import type { StoredProfileRow } from '../../api/types';
import { counted, formatBytes } from '../../lib/format';
import type { PlanCounts } from '../tweaks/runPlan';
import { BUILTIN_NAMES, CUSTOM_COLOR, type Profile } from './profiles.data';

// The stored list of ids is text that anything may have changed: only an
// array of texts counts, anything else is an empty list.
export function storedTweakIds(text: unknown): string[] {
  if (typeof text !== 'string') return [];
  try {
    const value: unknown = JSON.parse(text);
    if (Array.isArray(value) && value.every((id) => typeof id === 'string')) return value as string[];
  } catch {
    // not JSON
  }
  return [];
}

// The user's own rows, oldest first (the order they were added). The
// seeded rows stand behind the page's own built-ins and are not listed.
export function customProfiles(rows: unknown): Profile[] {
  if (!Array.isArray(rows)) return [];
  const mine = (rows as Partial<StoredProfileRow>[]).filter(
    (r) => r && r.is_custom === 1 && typeof r.id === 'string' && typeof r.name === 'string',
  );
  return mine
    .map((r, index) => ({ r, index }))
    .sort((a, b) => (a.r.created_at ?? 0) - (b.r.created_at ?? 0) || b.index - a.index)
    .map(({ r }) => ({
      id: r.id as string,
      name: r.name as string,
      description: typeof r.description === 'string' ? r.description : '',
      icon: 'Gamepad2' as const,
      color: CUSTOM_COLOR,
      tweaks: storedTweakIds(r.tweak_ids),
      createdAt: (r.created_at ?? 0) * 1000,
      updatedAt: (r.updated_at ?? 0) * 1000,
      isBuiltIn: false,
    }));
}

// The question before a profile is applied: how many tweaks it will change,
// and what it leaves as it is or cannot send, each with its reason.
export function applyQuestion(name: string, plan: PlanCounts): string {
  const parts = [`Apply "${name}" profile? This will enable ${counted(plan.send, 'tweak')}.`];
  if (plan.needsAdmin > 0) parts.push(`${plan.needsAdmin} more need administrator rights and are left out.`);
  if (plan.inPlace > 0) parts.push(`${plan.inPlace} already in place.`);
  if (plan.unknown > 0) parts.push(`${plan.unknown} not available in this version.`);
  if (plan.leftOut > 0) parts.push(`${plan.leftOut} left out, as another entry writes the same value.`);
  return parts.join(' ');
}

// Export format: keys in the profile's own order, two-space indentation.
// The icon goes out as its name; the import never reads it.
export function exportRecord(p: Profile): Record<string, unknown> {
  const out: Record<string, unknown> = {
    id: p.id,
    name: p.name,
    description: p.description,
    icon: p.icon,
    color: p.color,
    tweaks: p.tweaks,
    createdAt: p.createdAt,
    updatedAt: p.updatedAt,
    isBuiltIn: p.isBuiltIn,
  };
  return out;
}

export function exportText(profiles: Profile | readonly Profile[]): string {
  const value = Array.isArray(profiles) ? profiles.map(exportRecord) : exportRecord(profiles as Profile);
  return JSON.stringify(value, null, 2);
}

// What an import hands to the native side.
export interface ImportedProfile {
  name: string;
  description: string;
  tweaks: string[];
}

export type ImportCheck = { ok: true; profiles: ImportedProfile[] } | { ok: false; error: string };

export const NEEDS_NAME_AND_TWEAK = 'Profile must have a name and at least one tweak';

// What a stored profile may hold. The native side keeps the same rules and
// judges every create; the page checks an import against them first, so a
// breach is named before anything is stored (and then taken out again).
export const PROFILE_RULES = { profiles: 500, tweaks: 100, nameChars: 256, descriptionChars: 2000, tweakIdChars: 100 } as const;

const charCount = (text: string) => Array.from(text).length;
// C0 controls, DEL and C1 controls, as the native side counts them.
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;

// The rule a profile breaks, in the native side's own words; null when none.
function brokenRule(p: ImportedProfile): string | null {
  if (CONTROL.test(p.name)) return 'Profile name must not contain control characters';
  if (charCount(p.name) > PROFILE_RULES.nameChars) return `Profile name must be at most ${PROFILE_RULES.nameChars} characters long`;
  if (charCount(p.description) > PROFILE_RULES.descriptionChars) {
    return `Profile description must be at most ${PROFILE_RULES.descriptionChars} characters long`;
  }
  if (p.tweaks.length > PROFILE_RULES.tweaks) return `A profile may hold at most ${PROFILE_RULES.tweaks} tweaks`;
  if (p.tweaks.some((id) => CONTROL.test(id) || charCount(id) > PROFILE_RULES.tweakIdChars)) {
    return `Tweak ids must be 1 to ${PROFILE_RULES.tweakIdChars} characters without control characters`;
  }
  return null;
}

export function utf8Bytes(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      n += 4;
      i += 1;
    } else n += 3;
  }
  return n;
}

// The longest text "Export All" can write for profiles within the rules,
// in UTF-8 bytes. The worst case of each part: a name and every tweak id of
// four-byte characters (they may hold no control character, which would
// be longer still), a description of control characters (each written as
// a six-byte \u escape), the widest numbers JSON writes for the two dates,
// a stored id (a UUID), and as many profiles and tweaks as may be kept.
// One record is measured and the list's size follows from it: "[\n" and
// "\n]" around the records, ",\n" between them. About 27 MB: no export of
// ours is longer, so a longer text is refused before it is read.
function largestExport(): number {
  const wide = '\u{1F600}';
  const worst: Profile = {
    id: '00000000-0000-0000-0000-000000000000',
    name: wide.repeat(PROFILE_RULES.nameChars),
    description: '\u0001'.repeat(PROFILE_RULES.descriptionChars),
    icon: 'Gamepad2',
    color: CUSTOM_COLOR,
    tweaks: Array.from({ length: PROFILE_RULES.tweaks }, () => wide.repeat(PROFILE_RULES.tweakIdChars)),
    createdAt: -Number.MAX_VALUE,
    updatedAt: -Number.MAX_VALUE,
    isBuiltIn: false,
  };
  const record = utf8Bytes(exportText([worst])) - 4;
  return 4 + PROFILE_RULES.profiles * record + (PROFILE_RULES.profiles - 1) * 2;
}

let largest: number | null = null;
export function largestImportBytes(): number {
  largest ??= largestExport();
  return largest;
}

// Refused before it is read: a text or file longer than any export of ours.
export function importSizeRefusal(what: 'text' | 'file', bytes: number): string | null {
  const limit = largestImportBytes();
  if (bytes <= limit) return null;
  return `The ${what} is ${formatBytes(bytes)}; an export of profiles within the rules (${PROFILE_RULES.profiles} profiles of ${PROFILE_RULES.tweaks} tweaks) is at most ${formatBytes(limit)}`;
}

function checkOne(value: unknown): ImportedProfile | string {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return 'Not a profile object';
  const record = value as Record<string, unknown>;
  const { name, tweaks, description } = record;
  if (typeof name !== 'string' || name.trim() === '') return NEEDS_NAME_AND_TWEAK;
  if (!Array.isArray(tweaks) || tweaks.length === 0) return NEEDS_NAME_AND_TWEAK;
  for (const id of tweaks) {
    if (typeof id !== 'string' || id.trim() === '') return 'Every tweak id must be non-empty text';
  }
  if (description !== undefined && description !== null && typeof description !== 'string') {
    return 'The description must be text';
  }
  const profile = {
    name,
    description: typeof description === 'string' ? description : 'Imported profile',
    tweaks: [...(tweaks as string[])],
  };
  return brokenRule(profile) ?? profile;
}

// One profile object or a list of them (what "Export All" writes). Every
// element is checked before anything is imported: one bad element, or one
// name already taken, refuses the whole text. `kept` is how many profiles of
// the user's are stored now.
export function checkImport(text: string, kept = 0, taken: TakenNames = new Map()): ImportCheck {
  const tooLarge = importSizeRefusal('text', utf8Bytes(text));
  if (tooLarge) return { ok: false, error: tooLarge };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { ok: false, error: 'Invalid profile JSON' };
  }
  const isList = Array.isArray(value);
  const items: unknown[] = isList ? (value as unknown[]) : [value];
  if (!isList && (typeof value !== 'object' || value === null)) {
    return { ok: false, error: 'Paste one profile object or a list of them' };
  }
  if (items.length === 0) return { ok: false, error: 'The list holds no profiles' };
  if (kept + items.length > PROFILE_RULES.profiles) {
    return {
      ok: false,
      error: `At most ${PROFILE_RULES.profiles} profiles can be kept: ${kept} are stored and the text holds ${items.length}`,
    };
  }
  const profiles: ImportedProfile[] = [];
  const names = new Set<string>();
  for (let i = 0; i < items.length; i += 1) {
    const checked = checkOne(items[i]);
    if (typeof checked === 'string') return { ok: false, error: isList ? `Profile ${i + 1}: ${checked}` : checked };
    if (names.has(nameKey(checked.name))) return { ok: false, error: `Profile ${i + 1}: the name "${checked.name}" is used twice` };
    const refused = nameRefusal(checked.name, taken);
    if (refused) return { ok: false, error: isList ? `Profile ${i + 1}: ${refused}` : refused };
    names.add(nameKey(checked.name));
    profiles.push(checked);
  }
  return { ok: true, profiles };
}

// Why a name cannot be given to a new profile: a card the page shows
// carries it (one of the page's own profiles, or one of the user's), or the
// native side keeps a profile of its own under it, which the page does not
// list (the name is then only reserved).
export type TakenBy = 'built-in' | 'custom' | 'reserved';

// Two names are one when they differ only in letter case or in white space
// at either end: side by side on the page they read as the same card. The
// native side compares stored names by the same key.
export function nameKey(name: string): string {
  return name.trim().toLowerCase();
}

// Every name a new profile may not take, by nameKey, with the spelling of
// the one that took it.
export type TakenNames = ReadonlyMap<string, { by: TakenBy; name: string }>;

// Every name a new profile may not take: the page's built-ins and every
// stored name.
export function takenNames(rows: unknown): Map<string, { by: TakenBy; name: string }> {
  const names = new Map<string, { by: TakenBy; name: string }>();
  for (const name of BUILTIN_NAMES) names.set(nameKey(name), { by: 'built-in', name });
  if (Array.isArray(rows)) {
    for (const r of rows as Partial<StoredProfileRow>[]) {
      if (!r || typeof r.name !== 'string' || names.has(nameKey(r.name))) continue;
      names.set(nameKey(r.name), { by: r.is_custom === 1 ? 'custom' : 'reserved', name: r.name });
    }
  }
  return names;
}

// The refusal for a name already taken, naming the profile that took it as
// it is spelt; null when it is free.
export function nameRefusal(name: string, taken: TakenNames): string | null {
  const held = taken.get(nameKey(name));
  switch (held?.by) {
    case 'built-in':
      return `"${held.name}" is the name of a built-in profile shown here; choose another name`;
    case 'custom':
      return `A profile named "${held.name}" already exists`;
    case 'reserved':
      return `"${held.name}" is reserved by Quillbright; choose another name`;
    default:
      return null;
  }
}

// Names are at most this many characters on the native side; a copy's
// suffix never pushes a long name over it.
export const NAME_LIMIT = PROFILE_RULES.nameChars;

// "{name} (Copy)", then "(Copy 2)", "(Copy 3)"... the first that is free
// (`taken` holds names by nameKey).
export function copyName(name: string, taken: Pick<ReadonlySet<string>, 'has'>): string {
  for (let n = 1; ; n += 1) {
    const suffix = n === 1 ? ' (Copy)' : ` (Copy ${n})`;
    const chars = Array.from(name);
    const base = chars.length + suffix.length > NAME_LIMIT ? chars.slice(0, NAME_LIMIT - suffix.length).join('') : name;
    const candidate = `${base}${suffix}`;
    if (!taken.has(nameKey(candidate))) return candidate;
  }
}

// Cards enter one after another, but a long list is all there within half
// a second.
export function enterDelay(index: number): number {
  return Math.min(index, 10) * 0.05;
}
