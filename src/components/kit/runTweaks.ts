import { errorText } from '../../lib/bridge';
import type { TweakOutcome } from '../../api/types';

export interface RunOutcome {
  applied: number;
  failed: number;
  // The first refusal's text and tweak id, null when nothing failed.
  firstError: string | null;
  firstFailedId: string | null;
  // True when the run ended at its first refusal before the end of the list.
  stopped: boolean;
}

export type TweakCall = (tweakId: string) => Promise<TweakOutcome>;

// Applies (or restores) a list of tweaks one after another. A reply with
// success false and a rejected call are both refusals; `stopOnFailure`
// decides whether a refusal ends the run or is counted and passed over.
export async function runTweaks(
  ids: readonly string[],
  call: TweakCall,
  { stopOnFailure }: { stopOnFailure: boolean },
): Promise<RunOutcome> {
  const outcome: RunOutcome = { applied: 0, failed: 0, firstError: null, firstFailedId: null, stopped: false };
  for (let i = 0; i < ids.length; i += 1) {
    const id = ids[i];
    let refusal: string | null = null;
    try {
      const reply = await call(id);
      if (!reply || reply.success !== true) refusal = reply?.message || `Tweak ${id} was not applied`;
    } catch (err) {
      refusal = errorText(err);
    }
    if (refusal === null) {
      outcome.applied += 1;
      continue;
    }
    outcome.failed += 1;
    if (outcome.firstError === null) {
      outcome.firstError = refusal;
      outcome.firstFailedId = id;
    }
    if (stopOnFailure) {
      outcome.stopped = i < ids.length - 1;
      break;
    }
  }
  return outcome;
}
