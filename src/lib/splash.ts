import { useAppStore } from '../store/appStore';
import { currentWindowLabel, invoke } from './bridge';

export interface SplashCompletionDeps {
  windowLabel: () => string | null;
  invoke: (cmd: string) => Promise<unknown>;
  logError: (...parts: unknown[]) => void;
}

const defaultDeps: SplashCompletionDeps = {
  windowLabel: currentWindowLabel,
  invoke: (cmd) => invoke(cmd),
  logError: (...parts) => console.error(...parts),
};

// Only the splash window hands over: the same route opened in "main" or in a
// browser must never close windows.
export async function handleSplashComplete(deps: SplashCompletionDeps = defaultDeps): Promise<void> {
  useAppStore.getState().setShowSplash(false);
  if (deps.windowLabel() !== 'splash') return;
  try {
    await deps.invoke('finish_splash');
  } catch (err) {
    deps.logError('Failed to finish splash:', err);
  }
}

export function isSplashWindow(): boolean {
  return currentWindowLabel() === 'splash';
}
