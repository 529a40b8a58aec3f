// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { reply, type FakeBridge } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import { CLEAR_HISTORY_QUESTION } from './SettingsPage.data';

// Each case renders the whole app; on a machine busy with builds that can
// take seconds, which is slowness, not a fault. The page's chunk is loaded
// once up front, so the first case does not wait past the loading screen.
vi.setConfig({ testTimeout: 20_000 });
beforeAll(() => import('./SettingsPage'), 30_000);

afterEach(() => vi.restoreAllMocks());

async function openSettings(options: { bridge?: (b: FakeBridge) => void; confirm?: boolean[]; tab?: string } = {}) {
  const page = await renderPage('/settings', { bridge: options.bridge, dialogs: { confirm: options.confirm } });
  if (options.tab) fireEvent.click(screen.getByRole('tab', { name: options.tab }));
  await page.flush();
  return page;
}

const notices = (page: Awaited<ReturnType<typeof openSettings>>) => page.notifications().map((n) => [n.type, n.title, n.message]);
const switchNamed = (name: string) => screen.getByRole('switch', { name }) as HTMLButtonElement;

// Catches the file a download would save, instead of jsdom navigating.
function catchDownloads() {
  const saved: { name: string; blob: Blob }[] = [];
  let last: Blob | null = null;
  Object.assign(URL, { createObjectURL: (b: Blob) => ((last = b), 'blob:test'), revokeObjectURL: () => undefined });
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    if (last) saved.push({ name: this.download, blob: last });
  });
  return saved;
}

// jsdom's Blob has no text(); its FileReader reads one.
function blobText(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsText(blob);
  });
}

describe('database controls', () => {
  it('counts what the database holds', async () => {
    await openSettings();
    const stored = reply<Record<string, unknown[]>>('export_database');
    await waitFor(() =>
      expect(screen.getByTestId('db-count-optimisation_history').textContent).toBe(
        `${stored.optimisation_history.length}History records`,
      ),
    );
    expect(screen.getByTestId('db-count-restore_points').textContent).toBe(`${stored.restore_points.length}Restore points`);
    // The three rows kept for Quillbright's own use are never listed on the
    // Profiles page, so they are not counted as the user's.
    expect(stored.optimisation_profiles.length).toBe(3);
    expect(screen.getByTestId('db-count-optimisation_profiles').textContent).toBe('0Custom profiles');
  });

  it('Clear All History: Cancel sends nothing; OK clears and says how many', async () => {
    const page = await openSettings({ confirm: [false, true], bridge: (b) => b.answer('clear_optimisation_history', 0) });
    const clear = screen.getByRole('button', { name: 'Clear All History' });
    fireEvent.click(clear);
    await waitFor(() => expect(page.asked.confirm).toEqual([CLEAR_HISTORY_QUESTION]));
    await page.flush();
    expect(page.bridge.callsOf('clear_optimisation_history')).toEqual([]);
    expect(page.notifications()).toEqual([]);
    fireEvent.click(clear);
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(page.bridge.callsOf('clear_optimisation_history')).toHaveLength(1);
    expect(notices(page)).toEqual([['success', 'History Cleared', 'Removed 0 history records.']]);
  });

  it('Export All Data offers the whole export as a JSON file and waits for it', async () => {
    const saved = catchDownloads();
    const page = await openSettings();
    const exportCall = page.bridge.defer('export_database');
    const button = screen.getByRole('button', { name: 'Export All Data' }) as HTMLButtonElement;
    fireEvent.click(button);
    await exportCall.invoked;
    expect(button.disabled).toBe(true);
    fireEvent.click(button);
    exportCall.resolve(reply('export_database'));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(saved).toHaveLength(1);
    expect(saved[0].name).toMatch(/^quillbright-backup-\d+\.json$/);
    expect(saved[0].blob.type).toBe('application/json');
    const text = await blobText(saved[0].blob);
    expect(Object.keys(JSON.parse(text))).toHaveLength(12);
    expect(text.startsWith('{\n  "ai_conversations"')).toBe(true);
    expect(notices(page)[0].slice(0, 2)).toEqual(['success', 'Export Complete']);
    expect(notices(page)[0][2]).toContain(saved[0].name);
    await waitFor(() => expect(button.disabled).toBe(false));
  });

  it.each([
    ['Export All Data', 'export_database', 'Export Failed'],
    ['Vacuum Database', 'vacuum_database', 'Vacuum Failed'],
  ])('%s that fails shows the command text and offers no file', async (label, cmd, title) => {
    const saved = catchDownloads();
    const page = await openSettings({ bridge: (b) => b.reject(cmd, 'database is locked') });
    fireEvent.click(screen.getByRole('button', { name: label }));
    await waitFor(() => expect(page.notifications()).toHaveLength(1));
    expect(notices(page)).toEqual([['error', title, 'database is locked']]);
    expect(saved).toEqual([]);
  });
});

describe('tabs', () => {
  it('General: the administrator status', async () => {
    await openSettings();
    expect(screen.getByTestId('admin-status').textContent).toContain('Running as Administrator');
    // Elevation from a standard account works as another user: the card says whose account is changed.
    expect(screen.getByTestId('admin-account-note').textContent).toMatch(
      /standard account.*administrator whose password you typed.*not to the account you are signed in with/,
    );
  });

  it('Appearance: theme and sidebar write the store', async () => {
    const page = await openSettings({ tab: 'Appearance' });
    fireEvent.click(screen.getByRole('button', { name: 'Light' }));
    expect(page.store.getState().theme).toBe('light');
    expect(screen.getByRole('button', { name: 'Light' }).className).toContain('kesta-btn-primary');
    fireEvent.click(switchNamed('Collapsible Sidebar'));
    expect(page.store.getState().isSidebarOpen).toBe(false);
    expect(switchNamed('Collapsible Sidebar').getAttribute('aria-checked')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'Expand sidebar' }));
    expect(switchNamed('Collapsible Sidebar').getAttribute('aria-checked')).toBe('true');
  });

  it('Notifications: the switches live in the store and stay as set; Clear History empties the list', async () => {
    const page = await openSettings({ tab: 'Notifications' });
    fireEvent.click(switchNamed('Enable Notifications'));
    fireEvent.click(switchNamed('Error Notifications'));
    fireEvent.click(screen.getByRole('tab', { name: 'Privacy' }));
    fireEvent.click(screen.getByRole('tab', { name: 'Notifications' }));
    expect(switchNamed('Error Notifications').getAttribute('aria-checked')).toBe('false');
    expect(switchNamed('Enable Notifications').getAttribute('aria-checked')).toBe('false');
    expect(page.store.getState().noticePrefs).toEqual({ enabled: false, success: true, error: false, info: true });

    act(() => page.store.getState().addNotification({ type: 'info', title: 'old', message: '' }));
    fireEvent.click(screen.getByRole('button', { name: 'Clear History' }));
    expect(notices(page)).toEqual([['success', 'Notification History Cleared', 'All notification history has been removed.']]);
  });

  it.each([
    ['General', ['Show Splash Screen', 'Minimize to System Tray', 'Start Minimized', 'Auto-Check for Updates', 'Auto-Elevate for Tweaks', 'Create Restore Points']],
    ['Appearance', ['Compact Mode']],
    ['Privacy', ['Anonymous Usage Statistics']],
  ])('%s: switches nothing reads are off, disabled and say why', async (tab, labels) => {
    await openSettings({ tab });
    for (const label of labels) {
      const sw = switchNamed(label);
      expect([label, sw.getAttribute('aria-checked'), sw.disabled]).toEqual([label, 'false', true]);
      const row = sw.closest('[data-testid="toggle-row"]') as HTMLElement;
      expect(within(row).getByTestId('unavailable-reason').textContent).not.toBe('');
    }
  });

  it('Advanced and Privacy: the language is fixed and the assistant text says no model ships', async () => {
    await openSettings({ tab: 'Advanced' });
    const language = screen.getByRole('combobox', { name: 'Language' }) as HTMLSelectElement;
    expect([language.value, language.disabled]).toEqual(['en', true]);
    fireEvent.click(screen.getByRole('tab', { name: 'Privacy' }));
    const text = screen.getByTestId('privacy-first').textContent ?? '';
    expect(text).not.toContain('bundled');
    expect(text).toContain('No model ships');
  });

  it('Appearance: the animation switch writes the store', async () => {
    const page = await openSettings({ tab: 'Appearance' });
    fireEvent.click(switchNamed('Enable Animations'));
    expect(page.store.getState().animations).toBe(false);
    expect(switchNamed('Enable Animations').getAttribute('aria-checked')).toBe('false');
  });

  it('Advanced: factory reset asks nothing, changes nothing and points to the restore centre', async () => {
    const page = await openSettings({ tab: 'Advanced' });
    const sent = page.bridge.commands().length;
    fireEvent.click(screen.getByRole('button', { name: 'Factory Reset' }));
    expect(page.asked.confirm).toEqual([]);
    expect(page.bridge.commands()).toHaveLength(sent);
    const [n] = page.notifications();
    expect([n.type, n.title]).toEqual(['info', 'Use Restore Centre']);
    expect(n.message).toContain('Restore Centre');
    fireEvent.click(within(screen.getByTestId('factory-reset-guidance')).getByRole('link', { name: 'Open Restore Centre' }));
    expect(page.path()).toBe('/restore-centre');
  });

  it('Advanced: Reset UI State clears stored state but keeps the loopback token', async () => {
    const page = await openSettings({ tab: 'Advanced' });
    localStorage.setItem('quillbright-app', '{"state":{"theme":"light","isSidebarOpen":false},"version":0}');
    sessionStorage.setItem('quillbright-token', 'abc');
    fireEvent.click(screen.getByRole('button', { name: 'Reset UI State' }));
    expect(localStorage.getItem('quillbright-app')).toBeNull();
    expect(sessionStorage.getItem('quillbright-token')).toBe('abc');
    expect(notices(page)).toEqual([['success', 'UI State Reset', 'Saved UI state cleared. It will rebuild as you use the app.']]);
  });

  it('About: version and the system the snapshot describes, its build once', async () => {
    await openSettings({ tab: 'About' });
    await waitFor(() => expect(screen.getByTestId('about-version').textContent).toBe('v0.1.0 • Windows 11 Pro (build 22631)'));
  });
});
