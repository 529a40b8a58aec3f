// @vitest-environment jsdom
import { fireEvent, screen, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { reply } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { SystemInfo } from '../api/types';
import { chartPoints, timeAxis } from './SystemMonitor';
import { rangeMs, tickStepMs, type TimeRange } from './SystemMonitor.data';

beforeAll(() => Promise.all([import('./SystemMonitor'), import('./HardwareInfo')]), 60_000);

function snapshot(change: (s: SystemInfo) => void = () => undefined): SystemInfo {
  const s = reply<SystemInfo>('get_system_info');
  change(s);
  return s;
}

const points = () => Number(screen.getByTestId('monitor-history').dataset.points);
const panelRow = (panel: string, label: string) =>
  within(within(screen.getByRole('region', { name: panel })).getByTestId(`row-${label}`)).getByTestId('row-value').textContent;
const metric = (label: string) => {
  const card = screen.getByTestId(`metric-${label}`);
  return [within(card).getByTestId('metric-value').textContent, within(card).getByTestId('metric-sub').textContent];
};

async function openMonitor(options: Parameters<typeof renderPage>[1] = {}) {
  const page = await renderPage('/system-monitor', options);
  await screen.findByText('System Monitor', { selector: 'h1' });
  return page;
}

describe('system monitor refresh and history', () => {
  it('refreshes every 2 s through the shared refresh, skipping while one is out, and stops on leaving', async () => {
    const page = await openMonitor();
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(1);
    await page.advance(2000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(2);
    const slow = page.bridge.defer('get_system_info');
    await page.advance(2000);
    await slow.invoked;
    await page.advance(4000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(3);
    slow.resolve(snapshot((s) => (s.cpu.usage = 42)));
    await page.flush();
    expect(metric('CPU')[0]).toBe('42.0%');
    await page.advance(2000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(4);

    fireEvent.click(within(screen.getByRole('navigation', { name: 'Main navigation' })).getByText('Hardware Info'));
    await screen.findByText('Hardware Information');
    await page.advance(10000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(4);
  });

  it('a point a second while the snapshot stands, the chosen range kept; trends from the second point', async () => {
    const page = await openMonitor();
    // Refreshes stay out, so the snapshot is never replaced.
    page.bridge.answer('get_system_info', () => new Promise(() => undefined));
    expect(points()).toBe(0);
    await page.advance(1000);
    expect(points()).toBe(1);
    expect(screen.queryByRole('region', { name: 'Historical Trends' })).toBeNull();
    await page.advance(1000);
    expect(screen.getByRole('region', { name: 'Historical Trends' })).toBeTruthy();
    // The default range is five minutes: 300 points, never more.
    await page.advance(400_000);
    expect(points()).toBe(300);
    // One minute keeps and shows the newest 60; going back to a longer
    // range does not bring the dropped points back.
    fireEvent.change(screen.getByRole('combobox', { name: 'Time range' }), { target: { value: '1m' } });
    expect(points()).toBe(60);
    fireEvent.change(screen.getByRole('combobox', { name: 'Time range' }), { target: { value: '15m' } });
    expect(points()).toBe(60);
    await page.advance(10_000);
    expect(points()).toBe(70);
  });

  it('takes one point per second of real time however often the snapshot is replaced', async () => {
    const page = await openMonitor();
    await page.advance(20_000);
    expect(page.bridge.callsOf('get_system_info').length).toBeGreaterThanOrEqual(10);
    expect(points()).toBe(20);
  });
});

describe('system monitor readings', () => {
  it('shows the snapshot in the cards and panels, architecture included', async () => {
    await openMonitor();
    expect(metric('CPU')).toEqual(['100.0%', '8C/16T • 2.1 GHz • 45°C']);
    // The name is cut to its first 20 characters, with an ellipsis, and held whole in the hover text.
    expect(metric('GPU')).toEqual(['7.0%', 'NVIDIA GeForce RTX 4… • 41°C • VRAM: 1.4/12.0 GB']);
    expect(screen.getByTestId('metric-GPU').querySelector('[data-testid="metric-sub"]')?.getAttribute('title')).toBe('NVIDIA GeForce RTX 4070');
    expect(metric('RAM')).toEqual(['13.2%', '3.1 / 23.5 GB • 20.4 GB free']);
    expect(metric('Storage')).toEqual(['8.0%', '20.2 / 252.0 GB']);
    expect(panelRow('CPU Details', 'Architecture')).toBe('x86_64');
    expect(panelRow('System Details', 'Architecture')).toBe('x86_64');
    expect(panelRow('GPU Details', 'Driver')).toBe('32.0.15.6094');
    expect(panelRow('Network Details', 'DNS')).toBe('192.168.1.1');
    expect(panelRow('System Details', 'Uptime')).toBe('N/A');
    // Name and build once each, not "Windows 11 Pro 11 (22631)" beside "22631".
    expect(panelRow('System Details', 'OS')).toBe('Windows 11 Pro');
    expect(panelRow('System Details', 'Build')).toBe('22631');
  });

  it('labels chart times with seconds up to 15 minutes, without them beyond', () => {
    const at = new Date(2026, 0, 5, 14, 7, 9).getTime();
    const points = [{ at, cpu: 1, ram: 2 }];
    expect(chartPoints(points, 10, true)[0].time).toMatch(/07.09/);
    expect(chartPoints(points, 10, false)[0].time).not.toMatch(/07.09/);
  });

  it.each<[TimeRange, number]>([
    ['1m', 6],
    ['5m', 5],
    ['15m', 5],
    ['1h', 6],
  ])('the %s axis spans the whole range with ticks on whole steps, however few points there are', (range, least) => {
    const end = new Date(2026, 0, 5, 18, 16, 42).getTime();
    const { domain, ticks } = timeAxis(end, rangeMs(range), tickStepMs(range));
    expect(domain).toEqual([end - rangeMs(range), end]);
    expect(ticks.length).toBeGreaterThanOrEqual(least);
    expect(ticks.every((t) => t >= domain[0] && t <= end && t % tickStepMs(range) === 0)).toBe(true);
  });

  it('choosing a longer range keeps the points held and sends nothing', async () => {
    const page = await openMonitor();
    page.bridge.answer('get_system_info', () => new Promise(() => undefined));
    await page.advance(3000);
    const before = [points(), page.bridge.callsOf('get_system_info').length, metric('CPU')];
    const select = screen.getByRole('combobox', { name: 'Time range' }) as HTMLSelectElement;
    expect(select.value).toBe('5m');
    fireEvent.change(select, { target: { value: '1h' } });
    expect(select.value).toBe('1h');
    expect([points(), page.bridge.callsOf('get_system_info').length, metric('CPU')]).toEqual(before);
  });

  it('without a GPU or a volume: 0.0 %, N/A, No data and empty panels', async () => {
    await openMonitor({ bridge: (b) => b.answer('get_system_info', snapshot((s) => ((s.gpu = []), (s.storage = [])))) });
    expect(metric('GPU')).toEqual(['0.0%', '']);
    expect(metric('Storage')).toEqual(['N/A', 'No data']);
    expect(panelRow('GPU Details', 'Name')).toBe('Unknown');
    expect(panelRow('GPU Details', 'VRAM Usage')).toBe('N/A');
    expect(within(screen.getByRole('region', { name: 'Storage Details' })).queryAllByTestId('volume')).toHaveLength(0);
  });

  it.each([
    ['Wi-Fi', 'Wireless'],
    ['WLAN', 'Wireless'],
    ['Ethernet', 'Wired'],
    ['None', 'Wired'],
  ])('an adapter named %s is %s', async (adapter, type) => {
    await openMonitor({ bridge: (b) => b.answer('get_system_info', snapshot((s) => (s.network.adapter = adapter))) });
    expect(panelRow('Network Details', 'Type')).toBe(type);
  });

  it('shows the error card while refreshes fail and Retry brings the page back', async () => {
    const page = await openMonitor();
    page.bridge.reject('get_system_info', 'boom');
    await page.advance(2000);
    expect(screen.getByText('Failed to load: Could not read live system information.')).toBeTruthy();
    page.bridge.answer('get_system_info', snapshot());
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('CPU Details')).toBeTruthy();
  });
});
