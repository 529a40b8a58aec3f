// What the naming reads of the system's reply; the reply carries more.
export interface OsNaming {
  name?: unknown;
  version?: unknown;
  build?: unknown;
}

export interface OsLabelOptions {
  // "(build 22631)" in running text, "(Build 22631)" where it stands as a value.
  capitalised?: boolean;
  // Leaves the build out, for views that show it in a row of its own.
  withBuild?: boolean;
  // The name to use when the machine reports none.
  fallback?: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');
const word = (s: string) => new RegExp(`\\b${s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\b`);

// The system's name with its build once: "Windows 11 Pro (Build 22631)".
// The version text repeats the major number and the build ("11 (22631)"),
// so the major number is added only where the name lacks it, and the build
// only where the name does not carry it already.
export function osLabel(os: OsNaming | null | undefined, options: OsLabelOptions = {}): string {
  const { capitalised = true, withBuild = true, fallback = '' } = options;
  const name = text(os?.name);
  const version = text(os?.version);
  const major = /^\d+/.exec(version)?.[0] ?? '';
  const named = [name, major && !word(major).test(name) ? major : ''].filter(Boolean).join(' ') || fallback;
  const found = text(os?.build) || /\((\d+)\)/.exec(version)?.[1] || '';
  const build = withBuild && found && !word(found).test(named) ? `${capitalised ? 'Build' : 'build'} ${found}` : '';
  if (!named) return build;
  return build ? `${named} (${build})` : named;
}

// The system's name without the build.
export function osName(os: OsNaming | null | undefined): string {
  return osLabel(os, { withBuild: false });
}

// Adapters are named by their maker or by Windows ("Wi-Fi", "WLAN",
// "Wireless LAN", "802.11ac"): any of these marks it as wireless.
const WIRELESS = /wi-?fi|wlan|wireless|802\.11/i;

export function adapterKind(adapter: string | null | undefined): 'Wireless' | 'Wired' {
  return WIRELESS.test(adapter ?? '') ? 'Wireless' : 'Wired';
}
