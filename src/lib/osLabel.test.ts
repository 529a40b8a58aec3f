import { describe, expect, it } from 'vitest';
import { DEFAULT_OS_TEXT } from '../pages/SettingsPage.data';
import { adapterKind, osLabel, osName } from './osLabel';

// About's running text.
const osText = (os: Parameters<typeof osLabel>[0]) => osLabel(os, { capitalised: false, fallback: DEFAULT_OS_TEXT });

describe('system names in running text', () => {
  it.each([
    [{ name: 'Windows 11 Pro', version: '11 (22631)', build: '22631' }, 'Windows 11 Pro (build 22631)'],
    [{ name: 'Windows 10 Home (22631)', build: '22631' }, 'Windows 10 Home (22631)'],
    [{ name: 'Windows 11 Pro', build: '' }, 'Windows 11 Pro'],
    [{ name: '  ', build: '19045' }, 'Windows (build 19045)'],
    [null, 'Windows'],
    [{ name: 7, build: null } as unknown as object, 'Windows'],
  ])('%j', (os, text) => {
    expect(osText(os)).toBe(text);
  });
});

describe('system names as the machine reports them', () => {
  it.each([
    [{ name: 'Windows 11 Pro', version: '11 (22631)', build: '22631' }, 'Windows 11 Pro (Build 22631)', 'Windows 11 Pro'],
    [{ name: 'Windows 10 Home', version: '10 (19045)', build: '' }, 'Windows 10 Home (Build 19045)', 'Windows 10 Home'],
    [{ name: 'Windows Server Datacenter', version: '10 (17763)', build: '17763' }, 'Windows Server Datacenter 10 (Build 17763)', 'Windows Server Datacenter 10'],
    [{ name: '', version: '', build: '' }, '', ''],
  ])('%o reads "%s"', (os, label, name) => {
    expect(osLabel(os)).toBe(label);
    expect(osName(os)).toBe(name);
  });

  it.each([
    ['WLAN', 'Wireless'],
    ['Wi-Fi 2', 'Wireless'],
    ['Intel(R) Wireless-AC 9560', 'Wireless'],
    ['Qualcomm 802.11ac Adapter', 'Wireless'],
    ['Ethernet', 'Wired'],
    ['Realtek PCIe GbE Family Controller', 'Wired'],
  ])('an adapter named "%s" is %s', (adapter, kind) => {
    expect(adapterKind(adapter)).toBe(kind);
  });
});
