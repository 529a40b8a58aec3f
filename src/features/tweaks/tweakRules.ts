import type { TweakRecord } from '../../api/types';
import { readableId } from '../../lib/format';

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

// What a page may say of an entry itself. For an entry the catalogue holds
// every one of these is the catalogue's, so a page declares them only for
// entries the catalogue lacks.
export interface EntryFacts {
  name?: string;
  description?: string;
  risk?: string;
  requiresAdmin?: boolean;
  requiresRestart?: boolean;
}

export const ENTRY_FACT_KEYS = ['name', 'description', 'risk', 'requiresAdmin', 'requiresRestart'] as const;

// A page entry as it is shown: the catalogue's name, description, risk,
// rights and restart for an entry the catalogue holds, the page's own for
// one it lacks (with its id in words standing in for a missing name, as
// when the catalogue could not be read).
export function withCatalogueFacts<T extends EntryFacts & { id: string }>(
  entry: T,
  catalogue: Catalogue,
): T & EntryFacts & { name: string; description: string } {
  const tweak = tweakFor(catalogue, entry.id);
  if (!tweak) return { ...entry, name: entry.name ?? readableId(entry.id), description: entry.description ?? '' };
  return {
    ...entry,
    name: tweak.name,
    description: tweak.description,
    risk: tweak.risk_rating,
    requiresAdmin: tweak.requires_admin,
    requiresRestart: tweak.requires_restart,
  };
}

// The registry change a catalogue tweak makes, as a page shows it.
export interface RegistryChange {
  path: string;
  value: string;
  type: string;
  data: string;
  windowsDefault: string;
}

export function registryChange(tweak: TweakRecord): RegistryChange {
  return {
    path: tweak.registry_path,
    value: tweak.registry_value_name,
    type: tweak.registry_type,
    data: tweak.recommended_value,
    windowsDefault: tweak.original_value === 'NotSet' ? 'not set' : tweak.original_value,
  };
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

// A change this user may not make: it needs administrator rights, and the
// window runs without them. For a catalogue tweak the catalogue says so;
// the page's word counts only for an entry the catalogue lacks.
export function adminBlocked(
  isAdmin: boolean,
  declared: boolean | undefined,
  tweak?: Pick<TweakRecord, 'requires_admin'> | null,
): boolean {
  if (isAdmin) return false;
  return tweak ? tweak.requires_admin === true : declared === true;
}

// The tweak an entry of a run names. A run reads its ids as the native
// profile and restore-point runs read a stored list: by the catalogue id
// alone. The pages' own names for catalogue tweaks (CATALOGUE_ALIASES) name
// their rows, never a run's entry, so a stored profile changes the same
// values whichever side runs it.
export function runTweakFor(catalogue: Catalogue, id: string): TweakRecord | null {
  return catalogue.get(id) ?? null;
}

// The entries of a run that can be sent, in the order given and each once;
// entries the catalogue lacks are left out.
export function runnableIds(catalogue: Catalogue, pageIds: readonly string[]): string[] {
  const out: string[] = [];
  for (const id of pageIds) {
    const tweak = runTweakFor(catalogue, id);
    if (tweak && !out.includes(tweak.id)) out.push(tweak.id);
  }
  return out;
}

// The page entries this user can change, as catalogue ids: those the
// catalogue has, less the ones needing rights the window lacks.
export function changeableIds(catalogue: Catalogue, pageIds: readonly string[], isAdmin: boolean): string[] {
  return runnableIds(catalogue, pageIds).filter((id) => !adminBlocked(isAdmin, undefined, catalogue.get(id)));
}

// How many of a page's entries are applied, out of those that exist.
export function appliedCount(catalogue: Catalogue, pageIds: readonly string[]): { applied: number; available: number } {
  const ids = runnableIds(catalogue, pageIds);
  return { applied: ids.filter((id) => isApplied(catalogue.get(id)!)).length, available: ids.length };
}
