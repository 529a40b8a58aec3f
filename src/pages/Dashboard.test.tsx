// @vitest-environment jsdom
import { fireEvent, screen, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { reply, type Deferred } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { SystemInfo } from '../api/types';
import { refreshSystemInfo } from '../store/snapshotStore';

const GiB = 1024 ** 3;

// Page chunks (with the chart library) are compiled on first import; do
// that once here rather than inside the first tests' time.
beforeAll(() => Promise.all([import('./Dashboard'), import('./HardwareInfo'), import('./SystemMonitor')]), 60_000);

function snapshot(change: (s: SystemInfo) => void = () => undefined): SystemInfo {
  const s = reply<SystemInfo>('get_system_info');
  change(s);
  return s;
}

const statValue = (label: string) => within(screen.getByTestId(`stat-${label}`)).getByTestId('stat-value').textContent;
const statFooter = (label: string) => within(screen.getByTestId(`stat-${label}`)).getByTestId('stat-footer').textContent;
const healthLines = () => screen.getAllByTestId('health-line').map((l) => l.textContent);

describe('dashboard refresh', () => {
  it('asks for one snapshot every 5 s, never two at once, and none after leaving', async () => {
    const page = await renderPage('/dashboard');
    await screen.findByText('Usage History');
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(1);

    const slow = page.bridge.defer('get_system_info');
    await page.advance(5000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(2);
    // The answer is still out at the next two ticks: no second request.
    await page.advance(10000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(2);
    slow.resolve(snapshot());
    await page.advance(5000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(3);

    fireEvent.click(within(screen.getByRole('navigation', { name: 'Main navigation' })).getByText('Hardware Info'));
    await screen.findByText('Hardware Information');
    await page.advance(20000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(3);
  });

  it('a poll waits a whole interval after a read that came late, so two never come close together', async () => {
    const page = await renderPage('/dashboard');
    await screen.findByText('Usage History');
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(1);
    // A read of its own 3 s into the poll's interval (a start's read sent
    // late on a busy machine, a refresh after a change).
    await page.advance(3000);
    await refreshSystemInfo();
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(2);
    // The tick 2 s later would ask again: it waits for 5 s after that read.
    await page.advance(2000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(2);
    await page.advance(3000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(3);
    await page.advance(5000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(4);
  });

  it('draws a point per 5 s of the last 150 s and starts empty when it comes back', async () => {
    const page = await renderPage('/dashboard');
    const chart = () => screen.getByTestId('usage-history');
    await screen.findByTestId('usage-history');
    expect(chart().dataset.samples).toBe('0');
    expect(chart().dataset.series).toBe('cpu');
    // Five seconds of points hold exactly one second on the 5 s grid.
    await page.advance(5000);
    expect(chart().dataset.samples).toBe('1');
    expect(chart().dataset.series).toBe('cpu,ram,gpu');
    await page.advance(10_000);
    expect(chart().dataset.samples).toBe('3');
    await page.advance(200_000);
    expect(chart().dataset.samples).toBe('30');

    fireEvent.click(within(screen.getByRole('navigation', { name: 'Main navigation' })).getByText('Hardware Info'));
    await screen.findByText('Hardware Information');
    fireEvent.click(within(screen.getByRole('navigation', { name: 'Main navigation' })).getByText('Dashboard'));
    expect((await screen.findByTestId('usage-history')).dataset.samples).toBe('0');
  });

  it('moves the chart on together with a new reading, not between readings', async () => {
    const page = await renderPage('/dashboard');
    const chart = () => screen.getByTestId('usage-history');
    await screen.findByTestId('usage-history');
    await page.advance(5000);
    expect(chart().dataset.samples).toBe('1');
    // The next answer is late: the sampler has a new grid point meanwhile,
    // but the chart waits for the reading that goes with it.
    const late = page.bridge.defer('get_system_info');
    await page.advance(5000);
    expect(chart().dataset.samples).toBe('1');
    late.resolve(snapshot());
    await page.advance(0);
    expect(chart().dataset.samples).toBe('2');
  });

  it('shows only a spinner before the first snapshot, and the error card after a failed first attempt', async () => {
    let first!: Deferred;
    const page = await renderPage('/dashboard', {
      bridge: (b) => {
        first = b.defer('get_system_info');
      },
    });
    await first.invoked;
    expect(screen.getByRole('status', { name: 'Reading system information' })).toBeTruthy();
    expect(screen.queryByText('Usage History')).toBeNull();
    first.reject('WMI is not answering');
    await page.flush();
    expect(screen.getByText('Failed to load system info')).toBeTruthy();
    expect(screen.getByText('Could not read live system information.')).toBeTruthy();
  });

  it('turns into the error card when a refresh fails, and back after Retry', async () => {
    const page = await renderPage('/dashboard');
    await screen.findByText('Usage History');
    page.bridge.reject('get_system_info', 'WMI is not answering');
    await page.advance(5000);
    expect(screen.getByText('Failed to load system info')).toBeTruthy();
    expect(screen.getByText('Could not read live system information.')).toBeTruthy();
    page.bridge.answer('get_system_info', snapshot());
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await page.flush();
    expect(screen.getByText('Usage History')).toBeTruthy();
  });
});

describe('dashboard readings', () => {
  it('shows the snapshot in the cards and the system information', async () => {
    await renderPage('/dashboard');
    await screen.findByText('Usage History');
    expect(statValue('CPU Usage')).toBe('100.0%');
    expect(statFooter('CPU Usage')).toBe('8C / 16T2.1 GHz45°C');
    expect(statFooter('RAM Usage')).toBe('3.1 / 23.5 GBAvailable: 20.4 GB');
    expect(statFooter('GPU Usage')).toBe('NVIDIA GeForce RTX 4...41°CVRAM: 1.4 / 12.0 GB');
    expect(screen.getByTestId('info-OS').textContent).toBe('Windows 11 Pro (Build 22631)');
    expect(screen.getByTestId('info-Architecture').textContent).toBe('x86_64');
    expect(screen.getByTestId('info-Motherboard').textContent).toBe('ASUSTeK COMPUTER INC. TUF GAMING B650-PLUS WIFI');
    expect(screen.getByTestId('info-Status').firstElementChild?.className).toContain('text-kesta-success');
  });

  it.each([
    ['a zero memory total', (s: SystemInfo) => (s.memory = { total: 0, used: 5 * GiB, available: 0 }), 'RAM Usage', '0.0%'],
    ['no memory record', (s: SystemInfo) => delete (s as Partial<SystemInfo>).memory, 'RAM Usage', '0.0%'],
    ['an empty GPU list', (s: SystemInfo) => (s.gpu = []), 'GPU Usage', '0.0%'],
    ['no volume', (s: SystemInfo) => (s.storage = []), 'Storage', '0.0%'],
  ])('%s reads 0 %%', async (_name, change, card, value) => {
    await renderPage('/dashboard', { bridge: (b) => b.answer('get_system_info', snapshot(change)) });
    await screen.findByText('Usage History');
    expect(statValue(card)).toBe(value);
  });

  it('without a GPU the GPU footer is empty and the chart gets no GPU series; without a volume 0.0 GB', async () => {
    const page = await renderPage('/dashboard', {
      bridge: (b) => b.answer('get_system_info', snapshot((s) => ((s.gpu = []), (s.storage = [])))),
    });
    await page.advance(5000);
    expect(statFooter('GPU Usage')).toBe('');
    expect(statFooter('Storage')).toBe('Used: 0.0 GBFree: 0.0 GB');
    expect(screen.getByTestId('usage-history').dataset.series).toBe('cpu,ram');
  });

  it.each([
    [69.9, 'success'],
    [70, 'warning'],
    [89.9, 'warning'],
    [90, 'error'],
  ])('CPU at %s %% is coloured %s', async (cpu, tone) => {
    await renderPage('/dashboard', { bridge: (b) => b.answer('get_system_info', snapshot((s) => (s.cpu.usage = cpu))) });
    await screen.findByText('Usage History');
    expect(screen.getByTestId('stat-CPU Usage').dataset.tone).toBe(tone);
  });

  it.each([
    ['GPU name of 20 characters', 'ABCDEFGHIJKLMNOPQRST', 'ABCDEFGHIJKLMNOPQRST'],
    ['GPU name of 21 characters', 'ABCDEFGHIJKLMNOPQRSTU', 'ABCDEFGHIJKLMNOPQRST...'],
  ])('%s', async (_name, gpuName, shown) => {
    await renderPage('/dashboard', {
      bridge: (b) => b.answer('get_system_info', snapshot((s) => ((s.gpu[0].name = gpuName), (s.gpu[0].temperature = 0)))),
    });
    await screen.findByText('Usage History');
    expect(statFooter('GPU Usage')).toBe(`${shown}VRAM: 1.4 / 12.0 GB`);
  });

  it('hides a CPU clock or temperature of 0', async () => {
    await renderPage('/dashboard', {
      bridge: (b) => b.answer('get_system_info', snapshot((s) => ((s.cpu.clockSpeed = 0), (s.cpu.temperature = null)))),
    });
    await screen.findByText('Usage History');
    expect(statFooter('CPU Usage')).toBe('8C / 16T');
  });

  it.each([
    ['all quiet', { cpu: 80, ram: 85, disk: 90 }, ['System running normally', 'All systems optimal']],
    ['busy CPU', { cpu: 80.1, ram: 10, disk: 10 }, ['High CPU usage detected']],
    ['everything high', { cpu: 95, ram: 90, disk: 95 }, ['High CPU usage detected', 'High memory usage', 'Low disk space']],
  ])('health list: %s', async (_name, use, lines) => {
    const s = snapshot((x) => {
      x.cpu.usage = use.cpu;
      x.memory = { total: 100 * GiB, used: use.ram * GiB, available: (100 - use.ram) * GiB };
      x.storage = [{ name: 'C:\\', type: 'Fixed', total: 100 * GiB, used: use.disk * GiB, available: (100 - use.disk) * GiB }];
    });
    await renderPage('/dashboard', { bridge: (b) => b.answer('get_system_info', s) });
    await screen.findByText('Usage History');
    expect(healthLines()).toEqual(lines);
  });

  it('link cards and quick actions open their pages', async () => {
    const page = await renderPage('/dashboard');
    await screen.findByText('Usage History');
    fireEvent.click(screen.getByText('System Scan'));
    expect(page.path()).toBe('/system-scanner');
    fireEvent.click(within(screen.getByRole('navigation', { name: 'Main navigation' })).getByText('Dashboard'));
    fireEvent.click(await screen.findByText('Gaming Optimisation'));
    expect(page.path()).toBe('/gaming-optimisation');
  });
});

describe('snapshot pages with parts missing', () => {
  // The native side may leave out any part it could not read; no page may
  // fail on that, and none may show a reading it did not get.
  const bare = { cpu: null, gpu: null, memory: null, storage: null, os: null, motherboard: null, network: null } as unknown as SystemInfo;
  it.each([
    ['/dashboard', 'Dashboard', ['0.0%']],
    ['/system-monitor', 'System Monitor', ['No data', 'Unknown', 'N/A']],
    ['/hardware-info', 'Hardware Information', ['Limited info', 'No drives detected', 'Unknown']],
  ])('%s shows its fallbacks for an empty snapshot', async (route, title, texts) => {
    for (const snap of [bare, {} as SystemInfo]) {
      const page = await renderPage(route, { bridge: (b) => b.answer('get_system_info', snap) });
      await screen.findByText(title, { selector: 'h1' });
      await page.advance(5000);
      for (const text of texts) expect(screen.getAllByText(text).length).toBeGreaterThan(0);
      expect(screen.queryByRole('alert')).toBeNull();
      page.unmount();
    }
  });
});
