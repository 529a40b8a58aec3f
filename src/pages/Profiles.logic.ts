import type { StoredProfileRow } from '../api/types';
import { CUSTOM_COLOR, type Profile } from './Profiles.data';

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
  if (p.autoApply) out.autoApply = p.autoApply;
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

// Only the shape is checked here. How long a name, description or id may
// be, how many tweaks and profiles there may be: the native side judges
// that for create and import alike, so whatever it stored once exports and
// imports again.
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
  return {
    name,
    description: typeof description === 'string' ? description : 'Imported profile',
    tweaks: [...(tweaks as string[])],
  };
}

// One profile object or a list of them (what "Export All" writes). Every
// element is checked before anything is imported: one bad element refuses
// the whole text.
export function checkImport(text: string): ImportCheck {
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
  const profiles: ImportedProfile[] = [];
  const names = new Set<string>();
  for (let i = 0; i < items.length; i += 1) {
    const checked = checkOne(items[i]);
    if (typeof checked === 'string') return { ok: false, error: isList ? `Profile ${i + 1}: ${checked}` : checked };
    if (names.has(checked.name)) return { ok: false, error: `Profile ${i + 1}: the name "${checked.name}" is used twice` };
    names.add(checked.name);
    profiles.push(checked);
  }
  return { ok: true, profiles };
}

// Every name the native side holds, its own seeded profiles included: a
// new name must be none of them.
export function storedNames(rows: unknown): Set<string> {
  const names = new Set<string>();
  if (Array.isArray(rows)) for (const r of rows) if (r && typeof r.name === 'string') names.add(r.name);
  return names;
}

// Names are at most this many characters on the native side; a copy's
// suffix never pushes a long name over it.
export const NAME_LIMIT = 256;

// "{name} (Copy)", then "(Copy 2)", "(Copy 3)"... the first that is free.
export function copyName(name: string, taken: ReadonlySet<string>): string {
  for (let n = 1; ; n += 1) {
    const suffix = n === 1 ? ' (Copy)' : ` (Copy ${n})`;
    const chars = Array.from(name);
    const base = chars.length + suffix.length > NAME_LIMIT ? chars.slice(0, NAME_LIMIT - suffix.length).join('') : name;
    const candidate = `${base}${suffix}`;
    if (!taken.has(candidate)) return candidate;
  }
}

// Cards enter one after another, but a long list is all there within half
// a second.
export function enterDelay(index: number): number {
  return Math.min(index, 10) * 0.05;
}
