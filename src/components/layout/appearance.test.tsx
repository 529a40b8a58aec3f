// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAppStore, type NoticePrefs, type NotificationType } from '../../store/appStore';
import { followAppearance, lookFor } from './appearance';

const raised = vi.hoisted(() => [] as { kind: string; id: string }[]);
const dismissed = vi.hoisted(() => [] as string[]);
vi.mock('react-hot-toast', () => {
  const base = (_body: unknown, o: { id: string }) => raised.push({ kind: 'plain', id: o.id });
  return {
    default: Object.assign(base, {
      success: (_b: unknown, o: { id: string }) => raised.push({ kind: 'success', id: o.id }),
      error: (_b: unknown, o: { id: string }) => raised.push({ kind: 'error', id: o.id }),
      dismiss: (id: string) => dismissed.push(id),
    }),
    Toaster: () => null,
  };
});

const { followNotices, showsAsToast } = await import('./NoticeToasts');

// A system preference that a test can flip, as the system would.
function fakeSystem(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  };
  window.matchMedia = (() => query) as unknown as typeof window.matchMedia;
  return {
    flip(next: boolean) {
      dark = next;
      listeners.forEach((l) => l());
    },
    listeners,
  };
}

beforeEach(() => {
  raised.length = 0;
  dismissed.length = 0;
  localStorage.clear();
});
afterEach(() => vi.restoreAllMocks());

describe('look and motion on the document', () => {
  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
  ] as const)('%s with the system dark=%s shows %s', (theme, dark, look) => {
    expect(lookFor(theme, dark)).toBe(look);
  });

  it('follows the store and, on "System", the system preference while open', () => {
    const system = fakeSystem(true);
    const store = createAppStore();
    const root = document.createElement('html');
    const stop = followAppearance(store, root);
    expect([root.dataset.theme, root.style.colorScheme, root.dataset.motion]).toEqual(['dark', 'dark', undefined]);
    store.getState().setTheme('system');
    system.flip(false);
    expect([root.dataset.theme, root.style.colorScheme]).toEqual(['light', 'light']);
    store.getState().setTheme('dark');
    system.flip(true);
    system.flip(false);
    expect(root.dataset.theme).toBe('dark');
    store.getState().setAnimations(false);
    expect(root.dataset.motion).toBe('off');
    store.getState().setAnimations(true);
    expect(root.dataset.motion).toBeUndefined();
    stop();
    expect(system.listeners.size).toBe(0);
  });
});

describe('notices as toasts', () => {
  const all: NoticePrefs = { enabled: true, success: true, error: true, info: true };
  it.each([
    ['success', all, true],
    ['success', { ...all, success: false }, false],
    ['error', { ...all, success: false, info: false }, true],
    ['warning', { ...all, error: false }, false],
    ['warning', { ...all, info: false, success: false }, true],
    ['info', { ...all, info: false }, false],
    ['error', { ...all, enabled: false }, false],
  ] as const)('%s with %j: %s', (type, prefs, shown) => {
    expect(showsAsToast(type as NotificationType, prefs)).toBe(shown);
  });

  it('raises each new record once, filtered by the switches of that moment, and drops removed ones', () => {
    fakeSystem(true);
    const store = createAppStore();
    store.getState().addNotification({ type: 'info', title: 'before', message: '' });
    const stop = followNotices(store);
    const s = () => store.getState();
    s().addNotification({ type: 'success', title: 'a', message: '' });
    s().setNoticePref('error', false);
    s().addNotification({ type: 'error', title: 'b', message: '' });
    s().addNotification({ type: 'warning', title: 'c', message: '' });
    s().setNoticePref('error', true);
    s().addNotification({ type: 'warning', title: 'd', message: '' });
    s().setNoticePref('enabled', false);
    s().addNotification({ type: 'success', title: 'e', message: '' });
    const ids = Object.fromEntries(s().notifications.map((n) => [n.title, n.id]));
    expect(raised).toEqual([
      { kind: 'success', id: ids.a },
      { kind: 'plain', id: ids.d },
    ]);
    // The bell's list keeps everything, shown or not.
    expect(s().notifications.map((n) => n.title)).toEqual(['before', 'a', 'b', 'c', 'd', 'e']);
    s().removeNotification(ids.a);
    expect(dismissed).toEqual([ids.a]);
    s().clearNotifications();
    s().setNoticePref('enabled', true);
    s().addNotification({ type: 'info', title: 'f', message: '' });
    expect(raised.at(-1)).toEqual({ kind: 'plain', id: s().notifications[0].id });
    expect(dismissed).toHaveLength(6);
    stop();
  });
});
