import { useCallback, useEffect } from 'react';
import { create } from 'zustand';
import { api } from '../../api/client';
import { readableId } from '../../lib/format';

// The catalogue's category names by id, for pages that show a tweak's
// category without listing the categories (history rows). They are part of
// the program and never change while it runs, so one good read serves every
// page; a failed read is tried again by the next page that needs it.
const useCategoryNames = create<{ names: ReadonlyMap<string, string> }>(() => ({ names: new Map() }));

let known = false;
let reading: Promise<void> | null = null;

function readNames(): Promise<void> {
  if (known) return Promise.resolve();
  reading ??= api
    .getTweakCategories()
    .then((list) => {
      const names = new Map<string, string>();
      for (const c of Array.isArray(list) ? list : []) if (c && typeof c.id === 'string' && typeof c.name === 'string') names.set(c.id, c.name);
      useCategoryNames.setState({ names });
      known = true;
    })
    .catch(() => undefined)
    .finally(() => {
      reading = null;
    });
  return reading;
}

export function resetCategoryNames(): void {
  known = false;
  reading = null;
  useCategoryNames.setState({ names: new Map() }, true);
}

// A category as words: the catalogue's name, or its id in words where the
// catalogue names none ("input", the mouse and keyboard tweaks) or the names
// are not read yet. Never the raw id.
export function categoryName(names: ReadonlyMap<string, string>, id: string): string {
  return names.get(id) ?? readableId(id);
}

export function useCategoryName(): (id: string) => string {
  useEffect(() => {
    void readNames();
  }, []);
  const names = useCategoryNames((s) => s.names);
  return useCallback((id: string) => categoryName(names, id), [names]);
}
