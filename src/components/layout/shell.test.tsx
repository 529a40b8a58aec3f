// @vitest-environment jsdom
import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { renderPage } from '../../../tests/unit/support/renderPage';
import { reply } from '../../../tests/unit/support/fakeBridge';
import type { SystemInfo } from '../../api/types';
import { pageRoutes } from '../../routes';
import { useAppStore } from '../../store/appStore';
import { navigation } from './Sidebar.data';

const withUsage = (cpu: number, usedOfTotal: [number, number], gpu: SystemInfo['gpu']) => {
  const s = reply<SystemInfo>('get_system_info');
  s.cpu.usage = cpu;
  s.memory.used = usedOfTotal[0];
  s.memory.total = usedOfTotal[1];
  s.gpu = gpu;
  return s;
};

describe('routes', () => {
  it('declares the nineteen pages in order', () => {
    expect(pageRoutes.map((r) => r.path)).toEqual([
      'dashboard', 'system-monitor', 'hardware-info', 'pc-tweaks', 'gaming-optimisation', 'performance',
      'power-management', 'windows-debloat', 'privacy', 'advanced-tweaks', 'mouse-keyboard', 'network-optimiser',
      'clean-pc', 'kesta-ai', 'restore-centre', 'optimisation-history', 'profiles', 'settings', 'system-scanner',
    ]);
  });

  it.each(pageRoutes.map((r) => r.path))('/%s opens inside the layout', async (path) => {
    const page = await renderPage(`/${path}`);
    expect(page.path()).toBe(`/${path}`);
    expect(screen.getByTestId('topbar')).toBeTruthy();
    expect(screen.getByTestId('sidebar')).toBeTruthy();
  });

  it.each(['/', '/no-such-page', '/dashboard/extra'])('%s ends at the dashboard', async (path) => {
    const page = await renderPage(path);
    expect(page.path()).toBe('/dashboard');
  });
});

describe('sidebar', () => {
  it('marks the current page and navigates on a press', async () => {
    const page = await renderPage('/privacy');
    const nav = screen.getByRole('navigation', { name: 'Main navigation' });
    const links = within(nav).getAllByRole('link');
    expect(links.map((l) => l.textContent)).toEqual(navigation.map((n) => `${n.label}${n.badge ?? ''}`));
    expect(links.filter((l) => l.getAttribute('aria-current') === 'page').map((l) => l.textContent)).toEqual(['Privacy']);
    expect(within(nav).getByText('Adv.').className).toContain('kesta-badge-error');
    fireEvent.click(within(nav).getByText('History'));
    expect(page.path()).toBe('/optimisation-history');
    expect(useAppStore.getState().activeModule).toBe('optimisation-history');
  });

  it('collapsed: icons with titles, no labels or badges, the footer a link to the assistant', async () => {
    await renderPage('/dashboard', { store: { isSidebarOpen: false } });
    const nav = screen.getByRole('navigation', { name: 'Main navigation' });
    const links = within(nav).getAllByRole('link');
    expect(links.every((l) => l.textContent === '')).toBe(true);
    expect(links.map((l) => l.getAttribute('title'))).toEqual(navigation.map((n) => n.label));
    const footer = screen.getByTestId('sidebar-footer');
    expect(within(footer).getByRole('link').getAttribute('href')).toBe('/kesta-ai');
    fireEvent.click(screen.getByRole('button', { name: 'Expand sidebar' }));
    expect(useAppStore.getState().isSidebarOpen).toBe(true);
    expect(screen.getByRole('button', { name: 'Collapse sidebar' })).toBeTruthy();
  });

  it('slides the content only after the user toggles the sidebar', async () => {
    await renderPage('/dashboard');
    const main = screen.getByRole('main');
    // A first layout, or a window given its size later, must not animate.
    expect(main.className).not.toContain('transition');
    expect(main.className).toContain('lg:pl-72');
    fireEvent.click(screen.getByRole('button', { name: 'Collapse sidebar' }));
    expect(main.className).toContain('transition-[padding]');
    expect(main.className).toContain('lg:pl-20');
  });

  it('shows the assistant status word and dot', async () => {
    await renderPage('/dashboard', { bridge: (b) => b.reject('init_ai', 'no') });
    expect(within(screen.getByTestId('sidebar-footer')).getByText('Error')).toBeTruthy();
    act(() => useAppStore.getState().setAiStatus('offline'));
    expect(within(screen.getByTestId('sidebar-footer')).getByText('Offline')).toBeTruthy();
    expect(screen.getByTestId('ai-status-dot').className).toContain('bg-kesta-error');
    expect(screen.getByRole('button', { name: 'Kesta AI Status' }).className).not.toMatch(/text-kesta-(error|success|warning)/);
  });
});

describe('top bar', () => {
  const GiB = 1024 ** 3;
  it.each([
    // Nothing read for a part is a dash, not a 0 % that was never read.
    ['no GPU, zero memory total', withUsage(69.4, [5, 0], []), ['69%', '—', '—'], ['success', 'text-muted', 'text-muted']],
    ['at the thresholds', withUsage(70, [9 * GiB, 10 * GiB], [{ ...reply<SystemInfo>('get_system_info').gpu[0], usage: 89.4 }]), ['70%', '90%', '89%'], ['warning', 'error', 'warning']],
  ])('readings %s', async (_name, snapshot, values, tones) => {
    await renderPage('/dashboard', { bridge: (b) => b.answer('get_system_info', snapshot) });
    ['CPU', 'RAM', 'GPU'].forEach((label, i) => {
      const value = screen.getByTestId(`reading-${label}`).lastElementChild as HTMLElement;
      expect(value.textContent).toBe(values[i]);
      expect(value.className).toContain(`text-kesta-${tones[i]}`);
    });
  });

  it('shows a dash, not 0 %, while no snapshot could be read', async () => {
    const view = await renderPage('/dashboard', { bridge: (b) => b.reject('get_system_info', 'no') });
    await view.flush();
    for (const label of ['CPU', 'RAM', 'GPU']) expect(screen.getByTestId(`reading-${label}`).lastElementChild?.textContent).toBe('—');
  });

  it('counts notifications up to 9+, lists the newest first, clears all', async () => {
    await renderPage('/dashboard');
    act(() => {
      for (let i = 1; i <= 10; i += 1) useAppStore.getState().addNotification({ type: 'info', title: `n${i}`, message: '' });
    });
    expect(screen.getByTestId('notification-count').textContent).toBe('9+');
    const bell = screen.getByRole('button', { name: 'Notifications (10)' });
    fireEvent.click(bell);
    expect(screen.getAllByTestId('notification-title').map((t) => t.textContent).slice(0, 3)).toEqual(['n10', 'n9', 'n8']);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss n10' }));
    expect(useAppStore.getState().notifications).toHaveLength(9);
    expect(screen.getByTestId('notification-count').textContent).toBe('9');
    fireEvent.click(screen.getByRole('button', { name: 'Clear all' }));
    expect(useAppStore.getState().notifications).toEqual([]);
    expect(screen.queryByRole('region', { name: 'Notification list' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Notifications' })).toBeTruthy();
  });

  it('opens one list at a time; a press outside closes it', async () => {
    const page = await renderPage('/dashboard');
    fireEvent.click(screen.getByRole('button', { name: 'Notifications' }));
    expect(screen.getByText('No notifications')).toBeTruthy();
    const quick = screen.getByRole('button', { name: 'Quick Actions' });
    fireEvent.mouseDown(quick);
    fireEvent.click(quick);
    expect(screen.queryByText('No notifications')).toBeNull();
    fireEvent.click(screen.getByText('Run System Scan'));
    expect(page.path()).toBe('/system-scanner');
    expect(screen.queryByRole('region', { name: 'Quick action list' })).toBeNull();
  });

  it('switches the theme word and shows the privilege chip', async () => {
    await renderPage('/dashboard', { bridge: (b) => b.answer('check_admin', false) });
    expect(screen.getByTestId('privilege-chip').textContent).toBe('Limited');
    fireEvent.click(screen.getByRole('button', { name: 'Switch to light mode' }));
    expect(useAppStore.getState().theme).toBe('light');
    expect(screen.getByRole('button', { name: 'Switch to dark mode' })).toBeTruthy();
  });
});
