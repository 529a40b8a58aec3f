import type { NotificationType as NoticeType } from '../../store/appStore';
import { notify } from '../../components/kit/notify';
import { RISK_DECLINED } from './riskQuestion';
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

// How a run's counts are worded where they differ by run: why entries were
// not tried (a run that stopped at a failure, one whose page went away),
// and how many sent entries could not be told to have taken or not.
export interface CountsWording {
  notTriedWhy?: string;
  unconfirmed?: number;
}

// Every entry of the run accounted for, one clause per kind that occurred:
// "Applied 2 of 7 tweaks; 5 skipped (not available in this version)."
export function runCountsText(c: RunCounts, verb = 'Applied', { notTriedWhy = 'after the failure', unconfirmed = 0 }: CountsWording = {}): string {
  const total = totalOf(c) + unconfirmed;
  const parts = [`${verb} ${c.applied} of ${total} ${tweaksWord(total)}`];
  if (c.inPlace > 0) parts.push(`${c.inPlace} already in place`);
  if (c.unknown > 0) parts.push(`${c.unknown} skipped (not available in this version)`);
  if (c.leftOut > 0) parts.push(`${c.leftOut} left out (another entry writes the same value)`);
  if (c.needsAdmin > 0) parts.push(`${c.needsAdmin} left out (need administrator rights)`);
  if (c.failed > 0) parts.push(`${c.failed} failed`);
  if (unconfirmed > 0) parts.push(`${unconfirmed} not confirmed`);
  if (c.notTried > 0) parts.push(notTriedWhy === '' ? `${c.notTried} not tried` : `${c.notTried} not tried ${notTriedWhy}`);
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
  // Cancel at the risk question is the user's answer, not a failure: the
  // run sent nothing, the harmless entries included, and says so.
  if (outcome.declined) return { type: 'info', title: `${subject} Not Applied`, message: `${prefix}${RISK_DECLINED}` };
  let message = prefix + runCountsText(outcome) + outcomeNames(outcome);
  if (tail !== '' && outcome.applied > 0) message += ` ${tail}`;
  return { type: runNoticeType(outcome), title: runTitle(outcome, subject), message };
}

// The entries a notice names after its counts: what was changed (when the
// run met a refusal or stopped), left out and why, failed with each reason,
// could not be confirmed and why, and not tried.
export function outcomeNames(outcome: RunOutcome, unconfirmed: readonly { name: string; why: string }[] = []): string {
  let names = '';
  // A run that met a refusal still changed what it names first.
  if ((outcome.failed > 0 || outcome.notTried > 0 || unconfirmed.length > 0) && outcome.changedNames.length > 0) {
    names += ` Changed: ${outcome.changedNames.join(', ')}.`;
  }
  if (outcome.leftOutNames.length > 0) {
    names += ` Left out: ${outcome.leftOutNames.map((l) => `${l.name} (${l.kept} sets the same value)`).join('; ')}.`;
  }
  if (outcome.failures.length > 0) names += ` Failed: ${outcome.failures.map((f) => `${f.name} (${f.message})`).join('; ')}.`;
  if (unconfirmed.length > 0) names += ` Not confirmed: ${unconfirmed.map((u) => `${u.name} (${u.why})`).join('; ')}.`;
  if (outcome.notTriedNames.length > 0) names += ` Not tried: ${outcome.notTriedNames.join(', ')}.`;
  return names;
}

// A run whose risk question was answered Cancel sent nothing: says so in
// the run's own notice and returns true, for the pages that otherwise word
// their notices themselves.
export function reportDeclined(outcome: RunOutcome, subject: string): boolean {
  if (!outcome.declined) return false;
  const { type, title, message } = runNotice(outcome, subject);
  notify(type, title, message);
  return true;
}
