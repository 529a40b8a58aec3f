import type { AIActionProposal, TweakRecord } from '../../api/types';
import { isApplied, tweakFor, type Catalogue } from '../tweaks/tweakRules';

// The catalogue tweak an "apply_tweak" proposal would apply, when the
// registry already holds its recommended value; null otherwise (another
// kind of proposal, a tweak the catalogue lacks or one not in place).
export function tweakInPlace(catalogue: Catalogue, p: Pick<AIActionProposal, 'actionType' | 'tweakId'>): TweakRecord | null {
  if (p.actionType !== 'apply_tweak' || !p.tweakId) return null;
  const tweak = tweakFor(catalogue, p.tweakId);
  return tweak && isApplied(tweak) ? tweak : null;
}

export function inPlaceText(tweak: Pick<TweakRecord, 'name' | 'current_value'>): string {
  return `${tweak.name} is already in place (it reads ${tweak.current_value}): nothing to apply.`;
}
