// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installLocalStorage, StorageStub } from '../../tests/unit/support/storageStub';
import { createAppStore, STORAGE_KEY } from './appStore';

afterEach(() => vi.restoreAllMocks());

function storeOver(text: string | null) {
  const storage = new StorageStub();
  if (text !== null) storage.setItem(STORAGE_KEY, text);
  storage.writes.length = 0;
  installLocalStorage(storage);
  return { storage, store: createAppStore() };
}

describe('loading the stored interface state', () => {
  it.each([
    ['nothing stored', null, 'dark', true],
    ['invalid JSON', '{"state":', 'dark', true],
    ['a stored choice', '{"state":{"theme":"light","isSidebarOpen":false},"version":0}', 'light', false],
    ['one good member of two', '{"state":{"theme":"system","isSidebarOpen":"no"},"version":0}', 'system', true],
    ['a theme that is not one of the three', '{"state":{"theme":"neon","isSidebarOpen":false},"version":0}', 'dark', false],
    ['a state that is not an object', '{"state":null,"version":0}', 'dark', true],
    ['a bare number', '5', 'dark', true],
  ])('%s', (_name, text, theme, open) => {
    const { store, storage } = storeOver(text);
    expect(store.getState().theme).toBe(theme);
    expect(store.getState().isSidebarOpen).toBe(open);
    expect(storage.writes).toEqual([]);
  });

  it.each([
    ['an older state without the newer members', '{"state":{"theme":"light"},"version":0}', { enabled: true, success: true, error: true, info: true }, true],
    [
      'switches and animations stored off',
      '{"state":{"noticePrefs":{"enabled":false,"success":true,"error":false,"info":true},"animations":false},"version":0}',
      { enabled: false, success: true, error: false, info: true },
      false,
    ],
    [
      'wrong types and unknown switches member by member',
      '{"state":{"noticePrefs":{"enabled":"no","info":false,"warning":false,"push":true},"animations":0},"version":0}',
      { enabled: true, success: true, error: true, info: false },
      true,
    ],
    ['switches that are not an object', '{"state":{"noticePrefs":[false],"animations":null},"version":0}', { enabled: true, success: true, error: true, info: true }, true],
  ])('notice switches and animations: %s', (_name, text, prefs, animations) => {
    const { store } = storeOver(text);
    expect(store.getState().noticePrefs).toEqual(prefs);
    expect(store.getState().animations).toBe(animations);
  });

  it('never lets stored members replace other fields or actions', () => {
    const { store } = storeOver(
      '{"state":{"notifications":null,"isAdmin":true,"aiStatus":"ready","setTheme":"gone","addNotification":1},"version":0}',
    );
    const s = store.getState();
    expect(s.notifications).toEqual([]);
    expect(s.isAdmin).toBe(false);
    expect(s.aiStatus).toBe('initializing');
    s.setTheme('light');
    s.addNotification({ type: 'info', title: 't', message: 'm' });
    expect(store.getState().theme).toBe('light');
    expect(store.getState().notifications).toHaveLength(1);
  });

  it('ignores another version and says it cannot migrate', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { store } = storeOver('{"state":{"isSidebarOpen":false},"version":1}');
    expect(store.getState().isSidebarOpen).toBe(true);
    expect(error).toHaveBeenCalledWith(expect.stringContaining("couldn't be migrated"));
  });
});

describe('saving', () => {
  it('writes the two persisted fields, and only when one of them changed', () => {
    const { store, storage } = storeOver(null);
    store.getState().setIsAdmin(true);
    store.getState().setAiStatus('ready');
    store.getState().addNotification({ type: 'success', title: 'a', message: 'b' });
    expect(storage.writes).toEqual([]);
    store.getState().setSidebarOpen(false);
    store.getState().setSidebarOpen(false);
    expect(storage.writes).toEqual([
      '{"state":{"theme":"dark","isSidebarOpen":false,"noticePrefs":{"enabled":true,"success":true,"error":true,"info":true},"animations":true},"version":0}',
    ]);
  });

  it("keeps the main window's choice when the splash window changes its own state later", () => {
    const shared = new StorageStub();
    installLocalStorage(shared);
    const splash = createAppStore();
    const main = createAppStore();
    main.getState().setTheme('light');
    main.getState().toggleSidebar();
    splash.getState().setIsAdmin(true);
    splash.getState().setAiStatus('ready');
    expect(JSON.parse(shared.getItem(STORAGE_KEY) as string)).toEqual({
      state: { theme: 'light', isSidebarOpen: false, noticePrefs: { enabled: true, success: true, error: true, info: true }, animations: true },
      version: 0,
    });
  });

  it('works in memory with a warning per change when storage cannot be reached', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    installLocalStorage('unreachable');
    const store = createAppStore();
    store.getState().setTheme('light');
    store.getState().toggleSidebar();
    expect(store.getState().theme).toBe('light');
    expect(store.getState().isSidebarOpen).toBe(false);
    expect(warn).toHaveBeenCalledTimes(2);
    expect(warn.mock.calls[0][0]).toContain("Unable to update item 'quillbright-app'");
  });

  it('survives a storage that refuses writes', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { store, storage } = storeOver(null);
    storage.refuseWrites = true;
    expect(() => store.getState().setTheme('system')).not.toThrow();
    expect(store.getState().theme).toBe('system');
    expect(warn).toHaveBeenCalled();
  });
});

describe('notifications', () => {
  it('adds records with v4 ids and millisecond times, removes one by id', () => {
    const { store } = storeOver(null);
    const before = Date.now();
    for (const title of ['first', 'second', 'third']) store.getState().addNotification({ type: 'info', title, message: '' });
    const [a, b, c] = store.getState().notifications;
    expect(a.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(new Set([a.id, b.id, c.id]).size).toBe(3);
    expect(a.timestamp).toBeGreaterThanOrEqual(before);
    expect(Object.keys(a)).toEqual(['id', 'type', 'title', 'message', 'timestamp']);
    store.getState().removeNotification(b.id);
    expect(store.getState().notifications.map((n) => n.title)).toEqual(['first', 'third']);
  });
});
