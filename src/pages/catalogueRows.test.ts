import { describe, expect, it } from 'vitest';
import type { TweakRecord } from '../api/types';
import { recorded } from '../../tests/unit/support/fakeBridge';
import { advancedPowerSettings } from '../features/power/power.data';
import { OFFERED_TWEAKS } from '../features/profiles/profiles.data';
import { tweakFor, withCatalogueFacts, type Catalogue } from '../features/tweaks/tweakRules';
import { ADVANCED_TWEAKS } from './AdvancedTweaks.data';
import { GAMING_TWEAKS, OVERVIEW_FEATURES } from './GamingOptimisation.data';
import { networkTweaks } from './NetworkOptimiser.data';
import { PERFORMANCE_TWEAKS } from './Performance.data';
import { PRIVACY_ENTRIES } from './Privacy.data';

const catalogue: Catalogue = new Map((recorded.get_available_tweaks as TweakRecord[]).map((t) => [t.id, t]));

// Every list a page draws tweak rows from.
const PAGE_LISTS: Record<string, readonly { id: string }[]> = {
  'advanced tweaks': ADVANCED_TWEAKS,
  'gaming tweaks': GAMING_TWEAKS,
  'gaming overview': OVERVIEW_FEATURES,
  'network tweaks': networkTweaks,
  'performance tweaks': PERFORMANCE_TWEAKS,
  'privacy settings': PRIVACY_ENTRIES,
  'profile tweaks offered': OFFERED_TWEAKS,
  'advanced power settings': advancedPowerSettings,
};

// What the catalogue holds of an entry, under the names pages use for it.
const CATALOGUE_FACTS = ['name', 'title', 'description', 'risk', 'requiresAdmin', 'requiresRestart', 'registry', 'registryPath', 'registryValue'];

describe("page rows and the catalogue", () => {
  it.each(Object.entries(PAGE_LISTS))('%s declare nothing the catalogue holds', (_list, entries) => {
    const copied = entries
      .filter((e) => tweakFor(catalogue, e.id) !== null)
      .flatMap((e) => CATALOGUE_FACTS.filter((key) => key in e).map((key) => `${e.id}.${key}`));
    expect(copied).toEqual([]);
  });

  it('every page shows some catalogue entry, so no list above is checked for nothing', () => {
    const lists = Object.entries(PAGE_LISTS).filter(([, entries]) => entries.some((e) => tweakFor(catalogue, e.id)));
    expect(lists.map(([name]) => name)).toEqual(Object.keys(PAGE_LISTS).filter((n) => n !== 'advanced power settings'));
  });

  it("a row shows the catalogue's facts, and a page's own facts only for an entry the catalogue lacks", () => {
    const gameMode = withCatalogueFacts({ id: 'game-mode', name: 'Game Mode', requiresAdmin: true, risk: 'high' }, catalogue);
    expect([gameMode.name, gameMode.requiresAdmin, gameMode.requiresRestart, gameMode.risk]).toEqual(['Enable Game Mode', false, false, 'low']);
    // An alias shows the tweak it writes.
    const alias = withCatalogueFacts({ id: 'system-responsive' }, catalogue);
    expect([alias.name, alias.requiresRestart, alias.risk]).toEqual(['Gaming Task Priority', true, 'medium']);
    const own = withCatalogueFacts({ id: 'timer-resolution', name: 'Timer', requiresAdmin: true }, catalogue);
    expect([own.name, own.requiresAdmin, own.description]).toEqual(['Timer', true, '']);
  });
});
