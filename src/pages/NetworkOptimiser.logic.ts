import type { NetworkDiagnostics } from '../api/types';

// The checks' reply as lines of text, one per check and a verdict; a reply
// of another shape is shown as it came.
export function diagnosticsText(report: unknown): string {
  const r = report as Partial<NetworkDiagnostics> | null;
  if (!r || typeof r !== 'object' || !Array.isArray(r.checks)) return JSON.stringify(report, null, 2) ?? String(report);
  const lines = r.checks.map((c) => `${c?.passed ? '✓' : '✗'} ${String(c?.name ?? '')}: ${String(c?.details ?? '')}`);
  lines.push(r.passed ? 'All checks passed' : 'Some checks failed');
  return lines.join('\n');
}

// Dotted-decimal: four numbers 0-255 without leading zeros.
export function isIpv4(text: string): boolean {
  const parts = text.split('.');
  return parts.length === 4 && parts.every((p) => /^(0|[1-9]\d{0,2})$/.test(p) && Number(p) <= 255);
}

// The textual IPv6 forms: eight groups of one to four hex digits, one "::"
// standing for at least one zero group, an IPv4 tail for the last two
// groups. No zone index or prefix length: a DNS server has neither.
export function isIpv6(text: string): boolean {
  if (text.length > 45) return false;
  const halves = text.split('::');
  if (halves.length > 2) return false;
  const groupsOf = (half: string) => (half === '' ? [] : half.split(':'));
  const head = groupsOf(halves[0]);
  const tail = halves.length === 2 ? groupsOf(halves[1]) : [];
  const all = [...head, ...tail];
  let count = all.length;
  const last = all[all.length - 1];
  if (last !== undefined && last.includes('.')) {
    if (!isIpv4(last)) return false;
    all.pop();
    count += 1;
  }
  if (!all.every((g) => /^[0-9a-fA-F]{1,4}$/.test(g))) return false;
  return halves.length === 2 ? count <= 7 : count === 8;
}

export const isIpAddress = (text: string) => isIpv4(text) || isIpv6(text);

export type DnsEntryCheck = { ok: true; address: string } | { ok: false; problem: string | null };

// A custom entry as typed: trimmed, then it must be an address not listed
// yet. An empty field is no entry at all and says nothing.
// The servers Windows is given here: at most a primary and a secondary,
// each IPv4, as the change command takes them.
export const MAX_SET_SERVERS = 2;

// An entry for the list of servers to set: as `checkDnsEntry`, and also an
// IPv4 address while there is room for it.
export function checkServerToSet(typed: string, pending: readonly string[]): DnsEntryCheck {
  const checked = checkDnsEntry(typed, pending);
  if (!checked.ok) return checked;
  if (!isIpv4(checked.address)) return { ok: false, problem: 'Windows is given IPv4 servers here: enter an address like 1.1.1.1.' };
  if (pending.length >= MAX_SET_SERVERS) return { ok: false, problem: 'A primary and a secondary server can be set: remove one first.' };
  return checked;
}

export function checkDnsEntry(typed: string, listed: readonly string[]): DnsEntryCheck {
  const address = typed.trim();
  if (address === '') return { ok: false, problem: null };
  if (!isIpAddress(address)) return { ok: false, problem: 'Enter an IPv4 address (1.1.1.1) or an IPv6 address (2606:4700:4700::1111).' };
  if (listed.some((s) => s.toLowerCase() === address.toLowerCase())) return { ok: false, problem: 'This server is already listed.' };
  return { ok: true, address };
}
