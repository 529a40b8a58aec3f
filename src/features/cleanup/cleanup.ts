import type { CleanupEstimates } from '../../api/types';
import { capitalised } from '../../lib/format';
import { systemServices, taskStateNames, type ServiceAction } from './cleanup.data';

export type Estimates = { state: 'calculating' } | { state: 'failed' } | { state: 'ready'; sizes: CleanupEstimates };

export const bytesOf = (sizes: CleanupEstimates, id: string) => {
  const v = sizes[id];
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0;
};

export const text = (v: unknown): string =>
  typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v);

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
