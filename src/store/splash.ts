import { useAppStore } from './appStore';
import { api } from '../api/client';
import { currentWindowLabel, errorText } from '../lib/bridge';

export interface SplashCompletionDeps {
  windowLabel: () => string | null;
  finishSplash: () => Promise<unknown>;
  logError: (...parts: unknown[]) => void;
}

const defaultDeps: SplashCompletionDeps = {
  windowLabel: currentWindowLabel,
  finishSplash: api.finishSplash,
  logError: (...parts) => console.error(...parts),
};

// Only the splash window hands over: the same route opened in "main" or in a
// browser must never close windows.
export async function handleSplashComplete(deps: SplashCompletionDeps = defaultDeps): Promise<void> {
  useAppStore.getState().setShowSplash(false);
  if (deps.windowLabel() !== 'splash') return;
  try {
    await deps.finishSplash();
  } catch (err) {
    deps.logError('Failed to finish splash:', errorText(err));
  }
}

export function isSplashWindow(): boolean {
  return currentWindowLabel() === 'splash';
}
