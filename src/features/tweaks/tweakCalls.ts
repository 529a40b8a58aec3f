import { api } from '../../api/client';
import type { TweakOutcome } from '../../api/types';
import { errorText, IS_APP_WINDOW } from '../../lib/bridge';
import { refreshSystemInfo } from '../../store/snapshotStore';

export interface TweakCallOptions {
  // A run of several tweaks refreshes the snapshot once at its end instead.
  refresh?: boolean;
}

export interface RestoreOptions extends TweakCallOptions {
  // Roll back to what this history row found before its change.
  historyId?: string;
}

// The tweak calls never reject: a refusal is an outcome with success false
// and the command's text, and a confirmed change is followed by a fresh
// snapshot before the caller hears of it.
export async function applyTweak(tweakId: string, { refresh = true }: TweakCallOptions = {}): Promise<TweakOutcome> {
  return tweakCall(() => api.applyTweak(tweakId), refresh);
}

export async function restoreTweak(tweakId: string, { refresh = true, historyId }: RestoreOptions = {}): Promise<TweakOutcome> {
  return tweakCall(() => api.restoreTweak(tweakId, historyId), refresh);
}

async function tweakCall(call: () => Promise<TweakOutcome>, refresh: boolean): Promise<TweakOutcome> {
  let outcome: TweakOutcome;
  try {
    outcome = await call();
  } catch (err) {
    return { success: false, message: errorText(err) };
  }
  if (refresh && IS_APP_WINDOW) await refreshSystemInfo();
  return outcome;
}
