// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { reply } from '../../tests/unit/support/fakeBridge';
import { renderPage } from '../../tests/unit/support/renderPage';
import type { SystemInfo } from '../api/types';

beforeAll(() => import('./HardwareInfo'), 60_000);

const objectUrls = { create: URL.createObjectURL, revoke: URL.revokeObjectURL };
afterEach(() => {
  URL.createObjectURL = objectUrls.create;
  URL.revokeObjectURL = objectUrls.revoke;
  vi.restoreAllMocks();
  Reflect.deleteProperty(navigator, 'clipboard');
});

function snapshot(change: (s: SystemInfo) => void = () => undefined): SystemInfo {
  const s = reply<SystemInfo>('get_system_info');
  change(s);
  return s;
}

async function openHardware(info?: SystemInfo) {
  const page = await renderPage('/hardware-info', { bridge: (b) => info && b.answer('get_system_info', info) });
  await screen.findByText('Hardware Information');
  return page;
}

const card = (title: string) => screen.getByTestId(`card-${title}`);
const cardRow = (title: string, label: string) =>
  within(within(card(title)).getByTestId(`row-${label}`)).getByTestId('row-value').textContent;

function clipboard(write: (text: string) => Promise<void>) {
  const writeText = vi.fn(write);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  return writeText;
}

describe('hardware information', () => {
  it('lays the snapshot out in the seven cards', async () => {
    await openHardware();
    expect(cardRow('Processor', 'Name')).toBe('AMD Ryzen 7 7800X3D 8-Core Processor');
    expect(cardRow('Processor', 'Current Usage')).toBe('100.0%');
    expect(cardRow('Processor', 'Clock Speed')).toBe('2.1 GHz');
    expect(cardRow('Graphics', 'VRAM')).toBe('1.4 / 12.0 GB');
    expect(cardRow('Memory', 'Usage')).toBe('13.2%');
    expect(within(card('Storage')).getByTestId('card-status-text').textContent).toBe('1 drive(s) detected');
    expect(cardRow('Motherboard', 'Model')).toBe('TUF GAMING B650-PLUS WIFI');
    expect(cardRow('Operating System', 'Architecture')).toBe('x86_64');
    expect(cardRow('Network', 'DNS Servers')).toBe('192.168.1.1');
    expect(card('Network').dataset.status).toBe('ok');
    expect(screen.queryByTestId('additional-gpus')).toBeNull();
  });

  it.each([
    [
      'three GPUs',
      (s: SystemInfo) => (s.gpu = [s.gpu[0], { ...s.gpu[0], name: 'B' }, { ...s.gpu[0], name: 'C' }]),
      () => expect(screen.getByTestId('additional-gpus').textContent).toBe('Additional GPUs: 2'),
    ],
    [
      'no volumes',
      (s: SystemInfo) => (s.storage = []),
      () => {
        // An empty card marked "Ok" would claim a healthy disk nobody read.
        expect(within(card('Storage')).getByTestId('card-status-text').textContent).toBe('No drives detected');
        expect(card('Storage').dataset.status).toBe('warning');
        expect(within(card('Storage')).getByText('No Drives Found')).toBeTruthy();
        expect(within(card('Storage')).queryAllByTestId('volume')).toHaveLength(0);
      },
    ],
    [
      'a CPU without a usage value',
      (s: SystemInfo) => delete (s.cpu as Partial<SystemInfo['cpu']>).usage,
      () => expect(cardRow('Processor', 'Current Usage')).toBe('0%'),
    ],
    ['a CPU at 12 %', (s: SystemInfo) => (s.cpu.usage = 12), () => expect(cardRow('Processor', 'Current Usage')).toBe('12.0%')],
    [
      'a disconnected network',
      (s: SystemInfo) => (s.network.status = 'Disconnected'),
      () => {
        expect(card('Network').dataset.status).toBe('warning');
        expect(within(card('Network')).getByTestId('card-status-text').textContent).toBe('Disconnected');
      },
    ],
    [
      'a GPU without memory figures or driver',
      (s: SystemInfo) => ((s.gpu[0].memoryTotal = 0), (s.gpu[0].driverVersion = null)),
      () => {
        expect(cardRow('Graphics', 'VRAM')).toBe('N/A');
        expect(cardRow('Graphics', 'Driver')).toBe('N/A');
      },
    ],
  ])('%s', async (_name, change, check) => {
    await openHardware(snapshot(change));
    check();
  });

  it('copies a row whole, fallback included, and shows whether the clipboard took it', async () => {
    const writes = clipboard(async () => undefined);
    await openHardware(snapshot((s) => (s.gpu[0].driverVersion = null)));
    const copy = within(within(card('Graphics')).getByTestId('row-Driver')).getByRole('button');
    expect(copy.getAttribute('title')).toBe('Copy to clipboard');
    fireEvent.click(copy);
    await waitFor(() => expect(copy.dataset.copyState).toBe('copied'));
    expect(writes).toHaveBeenCalledWith('N/A');

    writes.mockImplementation(() => Promise.reject(new DOMException('Document is not focused', 'NotAllowedError')));
    const name = within(within(card('Processor')).getByTestId('row-Name')).getByRole('button');
    fireEvent.click(name);
    await waitFor(() => expect(name.dataset.copyState).toBe('refused'));
    expect(writes).toHaveBeenLastCalledWith('AMD Ryzen 7 7800X3D 8-Core Processor');
  });

  it('exports the snapshot exactly as held, as a timestamped JSON download', async () => {
    const blobs: Blob[] = [];
    URL.createObjectURL = vi.fn((b: Blob) => (blobs.push(b), 'blob:report'));
    URL.revokeObjectURL = vi.fn();
    const names: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    const page = await openHardware();
    const before = Date.now();
    const button = screen.getByRole('button', { name: 'Export JSON' });
    // A double click offers one file.
    fireEvent.click(button);
    fireEvent.click(button);
    expect(names).toHaveLength(1);
    const stamp = Number(/^quillbright-hardware-(\d+)\.json$/.exec(names[0])?.[1]);
    expect(stamp).toBeGreaterThanOrEqual(before);
    expect(blobs[0].type).toBe('application/json');
    const text = await new Promise<string>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsText(blobs[0]);
    });
    const doc = JSON.parse(text);
    expect(doc.system).toEqual(reply('get_system_info'));
    expect(new Date(doc.timestamp).getTime()).toBe(stamp);
    expect(doc.timestamp).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(text).toContain('\n  "timestamp"');
    expect(page.notifications()).toEqual([]);
  });

  it('says so when the download cannot be offered', async () => {
    URL.createObjectURL = vi.fn(() => {
      throw new Error('no object URLs here');
    });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const page = await openHardware();
    fireEvent.click(screen.getByRole('button', { name: 'Export JSON' }));
    expect(page.notifications().map((n) => [n.type, n.title])).toEqual([['error', 'Export Failed']]);
  });

  it('refreshes only when asked', async () => {
    const page = await openHardware();
    await page.advance(20_000);
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    expect(page.bridge.callsOf('get_system_info')).toHaveLength(2);
  });
});
