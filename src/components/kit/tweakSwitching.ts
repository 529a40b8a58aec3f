import { useCallback } from 'react';
import { errorText } from '../../lib/bridge';
import { useQuillbright } from '../../store/QuillbrightContext';

export interface SwitchResult {
  ok: boolean;
  // The command's own text: its message on success, the refusal otherwise.
  message: string;
}

// On applies the tweak, off restores its Windows default. A reply with
// success false and a rejected call are both refusals, with their text.
export function useTweakSwitching() {
  const { applyTweak, restoreTweak } = useQuillbright();
  return useCallback(
    async (tweakId: string, on: boolean): Promise<SwitchResult> => {
      try {
        const reply = on ? await applyTweak(tweakId) : await restoreTweak(tweakId);
        return { ok: reply.success === true, message: reply.message };
      } catch (err) {
        return { ok: false, message: errorText(err) };
      }
    },
    [applyTweak, restoreTweak],
  );
}
