import type { NotificationType as NoticeType } from '../../store/appStore';
import { RISK_DECLINED } from './riskQuestion';
import type { RunOutcome } from './tweakStore';

export interface RunNotice {
  type: NoticeType;
  message: string;
}

const tweaksWord = (n: number) => (n === 1 ? 'tweak' : 'tweaks');

// The notice of a run over `total` page entries, every entry accounted for:
// how many were changed, already held their value, were skipped because this
// version cannot change them, failed (each named with its reason) or were
// not tried after a failure ended the run. It warns when anything failed,
// and calls the run a success only when every entry is now in place.
export function runNotice(outcome: RunOutcome, total: number, tail = ''): RunNotice {
  if (outcome.declined) return { type: 'info', message: RISK_DECLINED };
  const parts = [`Applied ${outcome.applied} of ${total} ${tweaksWord(total)}`];
  if (outcome.already > 0) parts.push(`${outcome.already} already in place`);
  if (outcome.skipped > 0) parts.push(`${outcome.skipped} skipped (not available in this version)`);
  if (outcome.failed > 0) parts.push(`${outcome.failed} failed`);
  const notTried = total - outcome.applied - outcome.already - outcome.skipped - outcome.failed;
  if (notTried > 0) parts.push(`${notTried} not tried after the failure`);
  let message = `${parts.join('; ')}.`;
  if (outcome.failures.length > 0) message += ` Failed: ${outcome.failures.map((f) => `${f.name} (${f.message})`).join('; ')}.`;
  if (tail !== '' && outcome.applied > 0) message += ` ${tail}`;
  const type: NoticeType =
    outcome.failed > 0 ? 'warning' : outcome.skipped === 0 && notTried === 0 ? 'success' : 'info';
  return { type, message };
}

// The notice's title for a run of `subject` ("Competitive Profile"): applied
// only when the run changed something; a run that changed nothing says so,
// as one whose changes were all refused does.
export function runTitle(outcome: RunOutcome, subject: string): string {
  if (outcome.applied > 0) return `${subject} Applied`;
  if (outcome.failed > 0) return `${subject} Not Applied`;
  return `${subject} Unchanged`;
}

// What a run that met a refusal did, entry by entry: what it changed, what
// failed and why, and what it did not try after that. A run stopped part
// way has still changed what it names first.
export function partialRunText(outcome: RunOutcome): string {
  if (outcome.declined) return RISK_DECLINED;
  const parts = [
    outcome.changedNames.length > 0 ? `Changed: ${outcome.changedNames.join(', ')}.` : 'Nothing was changed.',
  ];
  if (outcome.failures.length > 0) parts.push(`Failed: ${outcome.failures.map((f) => `${f.name} (${f.message})`).join('; ')}.`);
  if (outcome.notTriedNames.length > 0) parts.push(`Not tried: ${outcome.notTriedNames.join(', ')}.`);
  return parts.join(' ');
}
