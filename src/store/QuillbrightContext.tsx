import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { BRIDGE_UNAVAILABLE, IS_APP_WINDOW, errorText, invoke } from '../lib/bridge';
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
} from '../lib/records';
import { useAppStore } from './appStore';

export const LIVE_READ_FAILED = 'Could not read live system information.';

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

export type Invoked<T> = { ok: true; value: T } | { ok: false; error: string; skipped: boolean };

// The one road from the bridge to the native side. Outside the application
// nothing is sent; inside, a failure is logged with the command's name and
// handed back with the command's own text.
export async function safeInvoke<T>(cmd: string, args?: Record<string, unknown>): Promise<Invoked<T>> {
  if (!IS_APP_WINDOW) {
    console.info(`Not running inside the app: ${cmd} was not sent`);
    return { ok: false, error: BRIDGE_UNAVAILABLE, skipped: true };
  }
  try {
    return { ok: true, value: await invoke<T>(cmd, args) };
  } catch (err) {
    const text = errorText(err);
    console.warn(`Command ${cmd} failed:`, text);
    return { ok: false, error: text, skipped: false };
  }
}

// For the commands the bridge has no wrapper for: a page's own call. It
// answers the command's reply or rejects with an Error whose message is the
// command's bare text (shown as it stands, see errorText). Outside the
// application it sends nothing and rejects with BRIDGE_UNAVAILABLE.
export async function callCommand<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const result = await safeInvoke<T>(cmd, args);
  if (result.ok) return result.value;
  throw new Error(result.error);
}

// Preview answers exist only in development builds, for the page opened in
// an ordinary browser tab. The shipped bundle has none, so nothing can ever
// report a made-up success there.
const loadPreview = import.meta.env.DEV ? () => import('./preview') : null;

async function unwrap<T>(result: Invoked<T>, preview: (p: typeof import('./preview')) => T): Promise<T> {
  if (result.ok) return result.value;
  if (result.skipped && loadPreview) return preview(await loadPreview());
  throw new Error(result.error);
}

const QuillbrightContext = createContext<QuillbrightContextValue | null>(null);

export function QuillbrightProvider({ children }: { children: ReactNode }) {
  const [systemInfo, setSystemInfo] = useState<SystemInfo | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  // Answers can arrive out of order; only the newest request may write.
  const latestRefresh = useRef(0);

  const refreshSystemInfo = useCallback(async () => {
    const mine = ++latestRefresh.current;
    const result = await safeInvoke<SystemInfo>('get_system_info');
    if (mine === latestRefresh.current) {
      if (result.ok) {
        setSystemInfo(result.value);
        setError(null);
      } else if (result.skipped && loadPreview) {
        const preview = await loadPreview();
        if (mine === latestRefresh.current) setSystemInfo(preview.previewSystemInfo());
      } else {
        // Keep the snapshot already held: an old true reading beats none.
        setError(result.skipped ? result.error : LIVE_READ_FAILED);
      }
    }
    setIsLoading(false);
  }, []);

  const tweakCall = useCallback(
    async (cmd: 'apply_tweak' | 'restore_tweak', args: Record<string, unknown>, tweakId: string): Promise<TweakOutcome> => {
      const result = await safeInvoke<TweakOutcome>(cmd, args);
      if (result.ok) {
        await refreshSystemInfo();
        return result.value;
      }
      if (result.skipped && loadPreview) {
        const preview = await loadPreview();
        return cmd === 'apply_tweak' ? preview.previewApplied(tweakId) : preview.previewRestored(tweakId);
      }
      return { success: false, message: result.error };
    },
    [refreshSystemInfo],
  );

  const applyTweak = useCallback(
    (tweakId: string, value?: unknown) =>
      tweakCall('apply_tweak', value === undefined ? { tweakId } : { tweakId, value }, tweakId),
    [tweakCall],
  );
  const restoreTweak = useCallback((tweakId: string) => tweakCall('restore_tweak', { tweakId }, tweakId), [tweakCall]);

  const wrappers = useMemo(
    () => ({
      getTweakStatus: async (tweakId: string) =>
        unwrap(await safeInvoke<TweakStatus>('get_tweak_status', { tweakId }), (p) => p.previewTweakStatus()),
      scanSystem: async () => unwrap(await safeInvoke<ScanResult>('scan_system'), (p) => p.previewScan()),
      runCleanup: async (categories: string[]) =>
        unwrap(await safeInvoke<CleanupResult>('run_cleanup', { categories }), (p) => p.previewCleanup(categories)),
      getOptimisationHistory: async () =>
        unwrap(await safeInvoke<OptimisationRecord[]>('get_optimisation_history'), (p) => p.previewHistory()),
      createRestorePoint: async (name: string) =>
        unwrap(await safeInvoke<RestorePointReply>('create_restore_point', { name }), (p) => p.previewRestorePoint()),
      restoreFromPoint: async (pointId: string) =>
        unwrap(await safeInvoke<RestoreFromPointReply>('restore_from_point', { pointId }), (p) =>
          p.previewRestoreFromPoint(),
        ),
      askAI: async (question: string, context?: Record<string, unknown>) =>
        unwrap(
          await safeInvoke<string>('ask_ai', context === undefined ? { question } : { question, context }),
          (p) => p.previewAnswer(question),
        ),
      getAIRecommendations: async () =>
        unwrap(await safeInvoke<AIRecommendation[]>('get_ai_recommendations'), (p) => p.previewRecommendations()),
      getAvailableTweaks: async () =>
        unwrap(await safeInvoke<TweakRecord[]>('get_available_tweaks'), (p) => p.previewTweaks()),
      getTweakCategories: async () =>
        unwrap(await safeInvoke<CategoryRecord[]>('get_tweak_categories'), (p) => p.previewCategories()),
    }),
    [],
  );

  // The start-up sequence, once per window, each step after the previous.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const { setIsAdmin, setAiStatus } = useAppStore.getState();
    void (async () => {
      const admin = await safeInvoke<boolean>('check_admin');
      setIsAdmin(admin.ok && admin.value === true);
      await refreshSystemInfo();
      if (!IS_APP_WINDOW) {
        setAiStatus('initializing');
        return;
      }
      const ai = await safeInvoke<boolean>('init_ai');
      setAiStatus(ai.ok ? 'ready' : 'error');
    })();
  }, [refreshSystemInfo]);

  const value = useMemo<QuillbrightContextValue>(
    () => ({ systemInfo, isLoading, error, refreshSystemInfo, applyTweak, restoreTweak, ...wrappers }),
    [systemInfo, isLoading, error, refreshSystemInfo, applyTweak, restoreTweak, wrappers],
  );
  return <QuillbrightContext.Provider value={value}>{children}</QuillbrightContext.Provider>;
}

export function useQuillbright(): QuillbrightContextValue {
  const value = useContext(QuillbrightContext);
  if (!value) throw new Error('useQuillbright must be used within a QuillbrightProvider');
  return value;
}
