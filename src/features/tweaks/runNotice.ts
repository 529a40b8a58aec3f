import type { NotificationType as NoticeType } from '../../store/appStore';
import type { RunOutcome } from './tweakStore';

export interface RunNotice {
  type: NoticeType;
  title: string;
  message: string;
}

// The counts a run's notice is made from: the front end's own runs and the
// native ones (a restore point's `restored` is its `applied`) alike.
export type RunCounts = Pick<RunOutcome, 'applied' | 'inPlace' | 'unknown' | 'leftOut' | 'needsAdmin' | 'failed' | 'notTried'>;

const tweaksWord = (n: number) => (n === 1 ? 'tweak' : 'tweaks');

const totalOf = (c: RunCounts) => c.applied + c.inPlace + c.unknown + c.leftOut + c.needsAdmin + c.failed + c.notTried;

// Every entry of the run accounted for, one clause per kind that occurred:
// "Applied 2 of 7 tweaks; 5 skipped (not available in this version)."
export function runCountsText(c: RunCounts, verb = 'Applied'): string {
  const total = totalOf(c);
  const parts = [`${verb} ${c.applied} of ${total} ${tweaksWord(total)}`];
  if (c.inPlace > 0) parts.push(`${c.inPlace} already in place`);
  if (c.unknown > 0) parts.push(`${c.unknown} skipped (not available in this version)`);
  if (c.leftOut > 0) parts.push(`${c.leftOut} left out (another entry writes the same value)`);
  if (c.needsAdmin > 0) parts.push(`${c.needsAdmin} left out (need administrator rights)`);
  if (c.failed > 0) parts.push(`${c.failed} failed`);
  if (c.notTried > 0) parts.push(`${c.notTried} not tried after the failure`);
  return `${parts.join('; ')}.`;
}

// The type of a run's notice: a warning when anything failed or was not
// tried, a success only when every entry is now in place, and otherwise
// (something was left out) information.
export function runNoticeType(c: RunCounts): NoticeType {
  if (c.failed > 0 || c.notTried > 0) return 'warning';
  return c.unknown === 0 && c.leftOut === 0 && c.needsAdmin === 0 ? 'success' : 'info';
}

// The notice's title for a run of `subject` ("Competitive Profile"):
// applied only when it changed something and nothing failed; partly applied
// when something failed besides; a run that changed nothing says so, as one
// whose changes were all refused does.
export function runTitle(c: RunCounts, subject: string): string {
  const refused = c.failed > 0 || c.notTried > 0;
  if (c.applied > 0) return refused ? `${subject} Partly Applied` : `${subject} Applied`;
  if (refused) return `${subject} Not Applied`;
  return `${subject} Unchanged`;
}

// The notice of a page's run, from its counts: what was changed (named when
// the run met a refusal), kept, skipped, left out, failed (each failure
// named with its reason) and not tried. `tail` is said only when something was changed.
export function runNotice(outcome: RunOutcome, subject: string, { tail = '', prefix = '' }: { tail?: string; prefix?: string } = {}): RunNotice {
  if (outcome.readError !== null) {
    return { type: 'error', title: `${subject} Not Applied`, message: `${prefix}The tweaks could not be read, so nothing was sent: ${outcome.readError}` };
  }
  let message = prefix + runCountsText(outcome);
  // A run that met a refusal still changed what it names first.
  if ((outcome.failed > 0 || outcome.notTried > 0) && outcome.changedNames.length > 0) {
    message += ` Changed: ${outcome.changedNames.join(', ')}.`;
  }
  if (outcome.leftOutNames.length > 0) {
    message += ` Left out: ${outcome.leftOutNames.map((l) => `${l.name} (${l.kept} sets the same value)`).join('; ')}.`;
  }
  if (outcome.failures.length > 0) message += ` Failed: ${outcome.failures.map((f) => `${f.name} (${f.message})`).join('; ')}.`;
  if (outcome.notTriedNames.length > 0) message += ` Not tried: ${outcome.notTriedNames.join(', ')}.`;
  if (tail !== '' && outcome.applied > 0) message += ` ${tail}`;
  return { type: runNoticeType(outcome), title: runTitle(outcome, subject), message };
}
