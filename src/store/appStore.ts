import { create } from 'zustand';
import { persist, type PersistStorage, type StorageValue } from 'zustand/middleware';
import { uuidV4 } from '../lib/uuid';

export type Theme = 'dark' | 'light' | 'system';
export type AiStatus = 'initializing' | 'ready' | 'error' | 'offline';
export type NotificationType = 'success' | 'error' | 'warning' | 'info';

export interface AppNotification {
  id: string;
  type: NotificationType;
  title: string;
  message: string;
  timestamp: number;
}

export interface NewNotification {
  type: NotificationType;
  title: string;
  message: string;
}

// Which notices also show as a toast; the bell's list keeps every one.
export interface NoticePrefs {
  enabled: boolean;
  success: boolean;
  error: boolean;
  info: boolean;
}

export interface AppState {
  showSplash: boolean;
  isSidebarOpen: boolean;
  activeModule: string;
  theme: Theme;
  isAdmin: boolean;
  aiStatus: AiStatus;
  notifications: AppNotification[];
  noticePrefs: NoticePrefs;
  animations: boolean;
  setShowSplash: (show: boolean) => void;
  setSidebarOpen: (open: boolean) => void;
  toggleSidebar: () => void;
  setActiveModule: (id: string) => void;
  setTheme: (theme: Theme) => void;
  setIsAdmin: (isAdmin: boolean) => void;
  setAiStatus: (status: AiStatus) => void;
  addNotification: (notification: NewNotification) => void;
  removeNotification: (id: string) => void;
  clearNotifications: () => void;
  setNoticePref: (key: keyof NoticePrefs, on: boolean) => void;
  setAnimations: (on: boolean) => void;
}

// Only these survive a restart; everything else starts fresh per load.
export interface PersistedUi {
  theme: Theme;
  isSidebarOpen: boolean;
  noticePrefs: NoticePrefs;
  animations: boolean;
}

export const STORAGE_KEY = 'quillbright-app';
export const THEMES: readonly Theme[] = ['dark', 'light', 'system'];

export const uiDefaults = {
  showSplash: false,
  isSidebarOpen: true,
  activeModule: 'dashboard',
  theme: 'dark' as Theme,
  isAdmin: false,
  aiStatus: 'initializing' as AiStatus,
  notifications: [] as AppNotification[],
  noticePrefs: { enabled: true, success: true, error: true, info: true } as NoticePrefs,
  animations: true,
};

const NOTICE_PREF_KEYS: readonly (keyof NoticePrefs)[] = ['enabled', 'success', 'error', 'info'];

const persisted = (state: PersistedUi): PersistedUi => ({
  theme: state.theme,
  isSidebarOpen: state.isSidebarOpen,
  noticePrefs: { ...state.noticePrefs },
  animations: state.animations,
});

// What was read from storage is outside input (another window, an older
// build, a user's edit): take the two known members only when they have the
// right type, so one bad value cannot break every start or plant an action.
export function storedUi(stored: unknown): Partial<PersistedUi> {
  if (typeof stored !== 'object' || stored === null) return {};
  const record = stored as Record<string, unknown>;
  const out: Partial<PersistedUi> = {};
  if (typeof record.theme === 'string' && (THEMES as readonly string[]).includes(record.theme)) {
    out.theme = record.theme as Theme;
  }
  if (typeof record.isSidebarOpen === 'boolean') out.isSidebarOpen = record.isSidebarOpen;
  if (typeof record.animations === 'boolean') out.animations = record.animations;
  // Each switch on its own: a stored state from before a switch existed
  // keeps that switch's default.
  const prefs = record.noticePrefs;
  if (typeof prefs === 'object' && prefs !== null) {
    const given = prefs as Record<string, unknown>;
    const merged = { ...uiDefaults.noticePrefs };
    for (const key of NOTICE_PREF_KEYS) if (typeof given[key] === 'boolean') merged[key] = given[key] as boolean;
    out.noticePrefs = merged;
  }
  return out;
}

// Both windows share one local storage. Writing on every change would let
// the splash window's late writes (admin flag, assistant status) put back
// the theme and sidebar state it loaded at start over the user's newer
// choice, so a write happens only when a persisted field really changed.
function guardedStorage(): PersistStorage<PersistedUi> | undefined {
  let storage: Storage;
  try {
    storage = window.localStorage;
    if (!storage) return undefined;
  } catch {
    return undefined;
  }
  let lastWritten = JSON.stringify({ state: persisted(uiDefaults), version: 0 });
  return {
    getItem(name) {
      const text = storage.getItem(name);
      if (text === null) return null;
      // Invalid text throws here; the store then keeps its defaults.
      return JSON.parse(text) as StorageValue<PersistedUi>;
    },
    setItem(name, value) {
      const text = JSON.stringify({ state: persisted(value.state), version: value.version ?? 0 });
      if (text === lastWritten) return;
      try {
        storage.setItem(name, text);
        lastWritten = text;
      } catch (err) {
        console.warn(`Unable to update item '${name}':`, err);
      }
    },
    removeItem(name) {
      storage.removeItem(name);
    },
    // Called once loading has settled, with what the store now holds.
    markSaved(state: PersistedUi) {
      lastWritten = JSON.stringify({ state: persisted(state), version: 0 });
    },
  } as PersistStorage<PersistedUi> & { markSaved(state: PersistedUi): void };
}

export function createAppStore() {
  const storage = guardedStorage() as (PersistStorage<PersistedUi> & { markSaved(state: PersistedUi): void }) | undefined;
  return create<AppState>()(
    persist(
      (set) => ({
        ...uiDefaults,
        setShowSplash: (showSplash) => set({ showSplash }),
        setSidebarOpen: (isSidebarOpen) => set({ isSidebarOpen }),
        toggleSidebar: () => set((s) => ({ isSidebarOpen: !s.isSidebarOpen })),
        setActiveModule: (activeModule) => set({ activeModule }),
        setTheme: (theme) => set({ theme }),
        setIsAdmin: (isAdmin) => set({ isAdmin }),
        setAiStatus: (aiStatus) => set({ aiStatus }),
        addNotification: (n) =>
          set((s) => ({
            notifications: [
              ...s.notifications,
              { id: uuidV4(), type: n.type, title: n.title, message: n.message, timestamp: Date.now() },
            ],
          })),
        removeNotification: (id) => set((s) => ({ notifications: s.notifications.filter((n) => n.id !== id) })),
        clearNotifications: () => set({ notifications: [] }),
        setNoticePref: (key, on) => set((s) => ({ noticePrefs: { ...s.noticePrefs, [key]: on } })),
        setAnimations: (animations) => set({ animations }),
      }),
      {
        name: STORAGE_KEY,
        version: 0,
        storage,
        partialize: (s) => persisted(s),
        merge: (stored, current) => ({ ...current, ...storedUi(stored) }),
        onRehydrateStorage: () => (state) => {
          if (state) storage?.markSaved(state);
        },
      },
    ),
  );
}

export const useAppStore = createAppStore();

// Puts the store back to its defaults (tests, and nothing else).
export function resetAppStore(): void {
  useAppStore.setState({ ...uiDefaults, notifications: [], noticePrefs: { ...uiDefaults.noticePrefs } });
}
