import type { TweakRecord } from '../../api/types';
import { askConfirm } from '../../lib/dialogs';
import { capitalised, registryValueText as shown } from '../../lib/format';

// The ratings whose change is made only after the risk question: the
// catalogue rates its riskiest tweak "high"; "extreme" and "critical" are
// the pages' words for worse still.
const RISKY_RATINGS: readonly string[] = ['high', 'extreme', 'critical'];

export function isRiskyTweak(tweak: { risk_rating: string }): boolean {
  return RISKY_RATINGS.includes(tweak.risk_rating);
}

export const RISK_QUESTION_TITLE = 'Confirm Risky Tweak';
export const RISK_CONFIRM_LABEL = 'I Understand, Apply';
export const RISK_BACKUP_LINE =
  'The value it replaces is recorded in the history, and the Restore Centre can roll this change back.';
// Said of an apply or a run whose risk question was answered Cancel.
export const RISK_DECLINED = 'The high-risk change was not confirmed, so nothing was sent.';

// The registry change an apply makes, as the catalogue describes it, with
// what the registry holds now.
function changeText(t: TweakRecord): string {
  const restart = t.requires_restart ? ' It takes effect after a restart.' : '';
  return `It writes ${t.registry_value_name} = ${t.recommended_value} (${t.registry_type}) under ${t.registry_path}, which reads ${shown(t.current_value)} now.${restart}`;
}

// The one question before a high-risk change, naming every such change of
// the apply or run it guards, from the live catalogue.
export function riskQuestionText(risky: readonly TweakRecord[]): string {
  if (risky.length === 1) {
    const [t] = risky;
    return [`${t.name}\n${capitalised(t.risk_rating)} risk — please read carefully.\n${t.explanation}`, changeText(t), RISK_BACKUP_LINE].join('\n\n');
  }
  const each = risky.map((t) => `${t.name} (${t.risk_rating} risk): ${t.explanation} ${changeText(t)}`);
  return [`This applies ${risky.length} high-risk changes — please read carefully.`, ...each, RISK_BACKUP_LINE].join('\n\n');
}

// True when nothing among `tweaks` is high risk, or when the user answered
// the question naming those that are with "I Understand, Apply". Every road
// that applies a catalogue tweak asks through here before it sends.
export async function confirmRiskyChanges(tweaks: readonly TweakRecord[]): Promise<boolean> {
  const risky = tweaks.filter(isRiskyTweak);
  if (risky.length === 0) return true;
  return askConfirm(riskQuestionText(risky), { title: RISK_QUESTION_TITLE, confirmLabel: RISK_CONFIRM_LABEL, danger: true });
}
