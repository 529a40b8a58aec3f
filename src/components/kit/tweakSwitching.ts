import { useCallback } from 'react';
import { errorText } from '../../lib/bridge';
import type { TweakStatus } from '../../api/types';
import { useQuillbright } from '../../store/QuillbrightContext';

export interface SwitchResult {
  ok: boolean;
  // The command's own text: its message on success, the refusal otherwise.
  message: string;
  // The value the command read back after writing, when it got that far
  // (a refused call has none).
  newValue?: string;
}

// On applies the tweak, off restores its Windows default. A reply with
// success false and a rejected call are both refusals, with their text.
export function useTweakSwitching() {
  const { applyTweak, restoreTweak } = useQuillbright();
  return useCallback(
    async (tweakId: string, on: boolean): Promise<SwitchResult> => {
      try {
        const reply = on ? await applyTweak(tweakId) : await restoreTweak(tweakId);
        const result: SwitchResult = { ok: reply.success === true, message: reply.message };
        if (typeof reply.newValue === 'string') result.newValue = reply.newValue;
        return result;
      } catch (err) {
        return { ok: false, message: errorText(err) };
      }
    },
    [applyTweak, restoreTweak],
  );
}

// Whether a tweak counts as applied after a confirmed apply or restore.
// The value read back decides when both it and the recommended value are
// known: some tweaks' Windows default already is the recommended value, so
// restoring them leaves them applied. Otherwise the requested state holds.
export function appliedAfter(status: TweakStatus | null | undefined, newValue: string | undefined, requested: boolean): boolean {
  if (status && typeof newValue === 'string') return newValue === status.recommended;
  return requested;
}
