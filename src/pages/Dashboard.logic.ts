import type { OsInfo } from '../api/types';

// The system's name with its build once: "Windows 11 Pro (Build 22631)".
// The version text repeats the major number and the build ("11 (22631)"),
// so it is shown only where the name lacks the major number.
export function osLabel(os: Partial<OsInfo> | null | undefined): string {
  if (!os) return '';
  const name = (os.name ?? '').trim();
  const version = (os.version ?? '').trim();
  const build = (os.build ?? '').trim() || /\((\d+)\)/.exec(version)?.[1] || '';
  const major = /^\d+/.exec(version)?.[0] ?? '';
  const hasMajor = major !== '' && new RegExp(`\\b${major}\\b`).test(name);
  const base = [name, hasMajor ? '' : major].filter(Boolean).join(' ');
  if (base === '') return build ? `Build ${build}` : '';
  return build ? `${base} (Build ${build})` : base;
}

// The system's name without the build, for views that show the build in a
// row of its own.
export function osName(os: Partial<OsInfo> | null | undefined): string {
  return osLabel(os ? { ...os, build: '', version: (os.version ?? '').replace(/\s*\(\d+\)\s*$/, '') } : os);
}

// Adapters are named by their maker or by Windows ("Wi-Fi", "WLAN",
// "Wireless LAN", "802.11ac"): any of these marks it as wireless.
const WIRELESS = /wi-?fi|wlan|wireless|802\.11/i;

export function adapterKind(adapter: string | null | undefined): 'Wireless' | 'Wired' {
  return WIRELESS.test(adapter ?? '') ? 'Wireless' : 'Wired';
}
