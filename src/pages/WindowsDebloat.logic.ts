import type { BloatwareItem, DebloatPreset } from './WindowsDebloat.data';

export interface DebloatFilters {
  search: string;
  category: string;
  risk: string;
}

export function isVisible(app: BloatwareItem, f: DebloatFilters): boolean {
  const q = f.search.toLowerCase();
  return (
    (app.name.toLowerCase().includes(q) || app.packageName.toLowerCase().includes(q)) &&
    (f.category === 'all' || app.category === f.category) &&
    (f.risk === 'all' || app.risk === f.risk)
  );
}

// Only what the user could tick by hand: installed and safe to remove.
export function canSelect(app: BloatwareItem): boolean {
  return app.installed && app.safeToRemove;
}

export function categoryChoices(items: readonly BloatwareItem[]): string[] {
  return [...new Set(items.map((a) => a.category))].sort();
}

// The first run of digits of a size label, in MB; none adds nothing.
export function sizeMegabytes(size: string): number {
  const m = /\d+/.exec(size);
  return m ? Number.parseInt(m[0], 10) : 0;
}

export function totalMegabytes(items: readonly BloatwareItem[]): number {
  return items.filter((a) => a.selected).reduce((sum, a) => sum + sizeMegabytes(a.size), 0);
}

// "Select All Visible": ticks the apps the search and both filters show
// that may be ticked by hand, or unticks every app they show; every other
// app keeps its tick.
export function selectVisible(items: readonly BloatwareItem[], f: DebloatFilters, on: boolean): BloatwareItem[] {
  return items.map((a) => (isVisible(a, f) && (on ? canSelect(a) : true) ? { ...a, selected: on } : a));
}

// A tick the user may change: any app may be unticked, and ticked by hand
// only when `canSelect` allows.
export function canToggle(app: BloatwareItem): boolean {
  return app.selected || canSelect(app);
}

// A preset ticks every installed app its card names, those marked not safe
// included when the card says so (the maximum preset); they can be unticked
// on the list.
export function applyPreset(items: readonly BloatwareItem[], preset: DebloatPreset): BloatwareItem[] {
  return items.map((a) => ({ ...a, selected: preset.items.includes(a.id) && a.installed }));
}

// The apps a preset really ticks: those of its list that may be ticked at
// all. Its card counts these, not the list it was written with.
export function presetSelection(items: readonly BloatwareItem[], preset: DebloatPreset): BloatwareItem[] {
  return applyPreset(items, preset).filter((a) => a.selected);
}
