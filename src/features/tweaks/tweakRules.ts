import type { TweakRecord } from '../../api/types';

// Page entries that write exactly the registry value and data of a
// catalogue tweak under a name of their own. Each one was checked against the
// catalogue's key path, value name and recommended data; an entry that only
// resembles a catalogue tweak (another value, or other data) is not listed
// and shows as not available.
export const CATALOGUE_ALIASES: Readonly<Record<string, string>> = {
  // HKLM\...\Multimedia\SystemProfile NetworkThrottlingIndex = 0xFFFFFFFF
  'network-throttling-index': 'network-throttling',
  // HKLM\...\Multimedia\SystemProfile SystemResponsiveness = 10
  'system-responsive': 'system-profile-gaming',
  // HKCU\Control Panel\Mouse MouseSpeed = 0 (acceleration off)
  'mouse-fix': 'mouse-acceleration',
  // HKLM\...\Control\FileSystem NtfsMemoryUsage = 2
  'ntfs-memory': 'ntfs-memory-usage',
};

// The text a control shows, disabled, for an id the catalogue lacks.
export const NOT_AVAILABLE = 'Not available';
export const NOT_AVAILABLE_REASON = 'This version of Quillbright cannot change this setting.';
// Said instead of a Restore button where Windows' own default already is
// the recommended value, so restoring could change nothing.
export const AT_WINDOWS_DEFAULT = 'At Windows default';

export type Catalogue = ReadonlyMap<string, TweakRecord>;

// What a Restore writes, as the row and its notice say it: the catalogue's
// Windows default, which need not be the value the tweak held before.
export function windowsDefaultText(tweak: Pick<TweakRecord, 'original_value'>): string {
  return `Windows default (${tweak.original_value === 'NotSet' ? 'not set' : tweak.original_value})`;
}

export function catalogueId(pageId: string): string {
  return CATALOGUE_ALIASES[pageId] ?? pageId;
}

// The catalogue tweak behind a page entry, or null when there is none.
export function tweakFor(catalogue: Catalogue, pageId: string): TweakRecord | null {
  return catalogue.get(catalogueId(pageId)) ?? null;
}

// The one applied rule: a tweak is applied while the value read from the
// registry is its recommended value.
export function isApplied(tweak: Pick<TweakRecord, 'current_value' | 'recommended_value'>): boolean {
  return tweak.current_value === tweak.recommended_value;
}

// Windows' own default already is the recommended value: there is nothing
// to restore, and restoring must not be offered as if it changed anything.
export function defaultIsRecommended(tweak: Pick<TweakRecord, 'original_value' | 'recommended_value'>): boolean {
  return tweak.original_value === tweak.recommended_value;
}

// A change this user may not make: the page entry or the catalogue says it
// needs administrator rights, and the window runs without them.
export function adminBlocked(
  isAdmin: boolean,
  declared: boolean | undefined,
  tweak?: Pick<TweakRecord, 'requires_admin'> | null,
): boolean {
  return !isAdmin && (declared === true || tweak?.requires_admin === true);
}

// The page entries that can be sent, as catalogue ids, in the order given
// and each once; entries the catalogue lacks are left out.
export function runnableIds(catalogue: Catalogue, pageIds: readonly string[]): string[] {
  const out: string[] = [];
  for (const id of pageIds) {
    const tweak = tweakFor(catalogue, id);
    if (tweak && !out.includes(tweak.id)) out.push(tweak.id);
  }
  return out;
}

// How many of a page's entries are applied, out of those that exist.
export function appliedCount(catalogue: Catalogue, pageIds: readonly string[]): { applied: number; available: number } {
  const ids = runnableIds(catalogue, pageIds);
  return { applied: ids.filter((id) => isApplied(catalogue.get(id)!)).length, available: ids.length };
}
