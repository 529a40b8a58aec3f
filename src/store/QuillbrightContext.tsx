import { useEffect, useRef, type ReactNode } from 'react';
import { api, CommandError } from '../api/client';
import { errorText, IS_APP_WINDOW } from '../lib/bridge';
import { useAppStore } from './appStore';
import { useAiModel } from './aiModel';
import { refreshSystemInfo } from './snapshotStore';

export { LIVE_READ_FAILED } from './snapshotStore';

// The start-up sequence of a window, each step after the previous one.
async function startUp(): Promise<void> {
  const { setIsAdmin, setAiStatus } = useAppStore.getState();
  const admin = await api.checkAdmin().catch(() => false);
  setIsAdmin(admin === true);
  await refreshSystemInfo();
  if (!IS_APP_WINDOW) {
    setAiStatus('initializing');
    return;
  }
  try {
    const loaded = await api.initAi();
    useAiModel.setState({ loaded: loaded === true });
    setAiStatus('ready');
  } catch (err) {
    if (!(err instanceof CommandError)) console.warn('init_ai failed:', errorText(err));
    setAiStatus('error');
  }
}

export function QuillbrightProvider({ children }: { children: ReactNode }) {
  // Once per window, even where a development build mounts twice.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void startUp();
  }, []);
  return <>{children}</>;
}
