import type { CleanupEstimates, CleanupResult, NotMeasured } from '../../api/types';
import { capitalised } from '../../lib/format';
import { sizeText } from '../../lib/sizeText';
import { systemServices, taskStateNames, type ServiceAction } from './cleanup.data';

export type Estimates = { state: 'calculating' } | { state: 'failed' } | { state: 'ready'; sizes: CleanupEstimates };

export const bytesOf = (sizes: CleanupEstimates, id: string) => {
  const v: unknown = sizes[id];
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0;
};

export const text = (v: unknown): string =>
  typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v);

// The folders a category leaves alone, each with why: the reason its size
// reads 0 B before anything is cleaned.
export function notMeasuredOf(sizes: CleanupEstimates, id: string): NotMeasured[] {
  const list = Array.isArray(sizes.notMeasured) ? sizes.notMeasured : [];
  return list.filter((n) => n && n.category === id);
}

export const notMeasuredText = (n: NotMeasured) => `Not cleaned: ${text(n.folder)} (${text(n.reason)})`;

// One line per folder and reason of what a cleanup could not remove.
export function notRemovedLines(result: CleanupResult | null | undefined): string[] {
  const list = Array.isArray(result?.notRemoved) ? result.notRemoved : [];
  return list.map((n) => {
    const count = Number(n?.count) || 0;
    const items = `${count} ${count === 1 ? 'item' : 'items'}`;
    return `${items} (${sizeText(n?.size)}) stayed in ${text(n?.folder)}: ${text(n?.reason)}.`;
  });
}

export const cleanupErrors = (result: CleanupResult | null | undefined): string[] =>
  Array.isArray(result?.errors) ? result.errors.map(text).filter((e) => e !== '') : [];

// How a cleanup ended, for its notice: complete only when nothing stayed
// and nothing failed; otherwise a warning naming what stayed and why.
export function cleanupOutcome(result: CleanupResult | null | undefined, freed: string) {
  const errors = cleanupErrors(result);
  const stayed = notRemovedLines(result);
  if (errors.length === 0 && stayed.length === 0) return { tone: 'success' as const, title: 'Cleanup Complete', message: freed };
  const title = errors.length > 0 ? 'Cleanup Finished with Errors' : 'Cleanup Incomplete';
  return { tone: 'warning' as const, title, message: [`${freed}.`, ...stayed, ...errors].join(' ') };
}

// "A", "A and B", "A, B and C".
function listText(items: string[]): string {
  if (items.length <= 1) return items.join('');
  return `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

// The question before a cleanup: what goes, how much, and that it is for
// good. Emptying the Recycle Bin is called out on its own, as it holds the
// user's own files.
export function cleanQuestion(names: string[], size: string | null, recycleBin: boolean): string {
  const amount = size === null ? ' (size not known yet)' : ` (${size})`;
  const bin = recycleBin ? ' Emptying the Recycle Bin cannot be undone.' : '';
  return `Clean ${listText(names)}${amount}?\n\nThe files are deleted for good.${bin}`;
}

// A cleanup is worth starting only when something is ticked and the ticked
// categories are not known to be empty; with sizes unknown it may still
// free space.
export function canClean(ticked: number, estimates: Estimates, selectedBytes: number): boolean {
  if (ticked === 0) return false;
  return estimates.state === 'failed' || selectedBytes > 0;
}

// A task's state as a word; the list query writes the enumeration as a
// number.
export function taskState(v: unknown): string {
  if (typeof v === 'number') return taskStateNames[v] ?? String(v);
  return text(v);
}

// The actions a service row offers: one of Start or Stop by its state, and
// the start modes it is not in already.
export function serviceActionsFor(state: string, startMode: string): ServiceAction[] {
  const mode = startMode.toLowerCase();
  const actions: ServiceAction[] = [state === 'Running' ? 'stop' : 'start'];
  if (mode !== 'manual') actions.push('manual');
  if (mode !== 'auto') actions.push('auto');
  return actions;
}

export const isSystemService = (name: string) => systemServices.has(name.toLowerCase());

// The question before a service action; for a service Windows needs, the
// actions that can take it away carry a warning.
export function serviceQuestion(name: string, action: ServiceAction): string {
  const question = `${capitalised(action)} service "${name}"?`;
  if (!isSystemService(name)) return question;
  if (action === 'stop') {
    return `${question}\n\nWarning: Windows needs this service. Stopping it can make the PC stop responding or restart.`;
  }
  if (action === 'manual') {
    return `${question}\n\nWarning: Windows needs this service. If it no longer starts with Windows, the PC may not work properly after a restart.`;
  }
  return question;
}
