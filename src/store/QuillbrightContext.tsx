import { createContext, useContext, useEffect, useMemo, useRef, type ReactNode } from 'react';
import { api, CommandError } from '../api/client';
import type {
  AIRecommendation,
  CategoryRecord,
  CleanupResult,
  OptimisationRecord,
  RestoreFromPointReply,
  RestorePointReply,
  ScanResult,
  SystemInfo,
  TweakOutcome,
  TweakRecord,
  TweakStatus,
} from '../api/types';
import { errorText, IS_APP_WINDOW } from '../lib/bridge';
import { useAppStore } from './appStore';
import { useAiModel } from './aiModel';
import { refreshSystemInfo, useSnapshotStore } from './snapshotStore';

export { LIVE_READ_FAILED } from './snapshotStore';

export interface QuillbrightContextValue {
  systemInfo: SystemInfo | null;
  isLoading: boolean;
  error: string | null;
  refreshSystemInfo: () => Promise<void>;
  applyTweak: (tweakId: string, value?: unknown) => Promise<TweakOutcome>;
  restoreTweak: (tweakId: string) => Promise<TweakOutcome>;
  getTweakStatus: (tweakId: string) => Promise<TweakStatus>;
  scanSystem: () => Promise<ScanResult>;
  runCleanup: (categories: string[]) => Promise<CleanupResult>;
  getOptimisationHistory: () => Promise<OptimisationRecord[]>;
  createRestorePoint: (name: string) => Promise<RestorePointReply>;
  restoreFromPoint: (pointId: string) => Promise<RestoreFromPointReply>;
  askAI: (question: string, context?: Record<string, unknown>) => Promise<string>;
  getAIRecommendations: () => Promise<AIRecommendation[]>;
  getAvailableTweaks: () => Promise<TweakRecord[]>;
  getTweakCategories: () => Promise<CategoryRecord[]>;
}

export interface TweakCallOptions {
  // A run of several tweaks refreshes the snapshot once at its end instead.
  refresh?: boolean;
}

// The tweak calls never reject: a refusal is an outcome with success false
// and the command's text, and a confirmed change is followed by a fresh
// snapshot before the caller hears of it.
export async function applyTweak(tweakId: string, value?: unknown, { refresh = true }: TweakCallOptions = {}): Promise<TweakOutcome> {
  return tweakCall(() => api.applyTweak(tweakId, value), refresh);
}

export async function restoreTweak(tweakId: string, { refresh = true }: TweakCallOptions = {}): Promise<TweakOutcome> {
  return tweakCall(() => api.restoreTweak(tweakId), refresh);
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

// The members of the context that never change: the commands the shared
// pieces reach through it.
const operations = {
  refreshSystemInfo,
  applyTweak: (tweakId: string, value?: unknown) => applyTweak(tweakId, value),
  restoreTweak: (tweakId: string) => restoreTweak(tweakId),
  getTweakStatus: api.getTweakStatus,
  scanSystem: api.scanSystem,
  runCleanup: (categories: string[]) => api.runCleanup(categories),
  getOptimisationHistory: api.getOptimisationHistory,
  createRestorePoint: api.createRestorePoint,
  restoreFromPoint: api.restoreFromPoint,
  askAI: api.askAi,
  getAIRecommendations: api.getAiRecommendations,
  getAvailableTweaks: api.getAvailableTweaks,
  getTweakCategories: api.getTweakCategories,
};

const QuillbrightContext = createContext<typeof operations | null>(null);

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
  return <QuillbrightContext.Provider value={operations}>{children}</QuillbrightContext.Provider>;
}

// The whole bridge value, snapshot included: a component that calls this
// redraws on every refresh. Pages read the snapshot through the store's
// selectors instead (useSnapshotStore), and reach commands through `api`.
export function useQuillbright(): QuillbrightContextValue {
  const value = useContext(QuillbrightContext);
  if (!value) throw new Error('useQuillbright must be used within a QuillbrightProvider');
  const systemInfo = useSnapshotStore((s) => s.systemInfo);
  const isLoading = useSnapshotStore((s) => s.isLoading);
  const error = useSnapshotStore((s) => s.error);
  return useMemo(() => ({ systemInfo, isLoading, error, ...value }), [systemInfo, isLoading, error, value]);
}
