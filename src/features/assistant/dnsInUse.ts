import { api } from '../../api/client';
import { useLatestRead } from '../../api/useLatestRead';
import type { NetworkInfo } from '../../api/types';

// The DNS servers a DNS proposal would replace, as Windows reports them
// now. The adapter query can fail; the snapshot then says neither
// "Connected" nor "Disconnected", and nothing is guessed in its place.
export type DnsInUse =
  | { state: 'connected'; adapter: string; servers: string[] }
  | { state: 'disconnected' }
  | { state: 'unread' };

export function dnsInUse(network: Partial<NetworkInfo> | null | undefined): DnsInUse {
  if (network?.status === 'Disconnected') return { state: 'disconnected' };
  if (network?.status !== 'Connected') return { state: 'unread' };
  const servers = Array.isArray(network.dns) ? network.dns.filter((d): d is string => typeof d === 'string') : [];
  return { state: 'connected', adapter: typeof network.adapter === 'string' ? network.adapter : '', servers };
}

export const DNS_UNREAD = 'Windows did not say which DNS servers it uses now, so the servers this would replace are not known.';
export const DNS_READ_FAILED = 'The DNS servers in use could not be read:';
export const DNS_NO_CONNECTION = 'No network adapter is up: there are no DNS servers for this to change.';

// What the card says of the servers the change replaces.
export function replacedDnsText(read: DnsInUse): string {
  if (read.state === 'unread') return DNS_UNREAD;
  if (read.state === 'disconnected') return DNS_NO_CONNECTION;
  const on = read.adapter ? ` on ${read.adapter}` : '';
  if (read.servers.length === 0) return `Windows reports no DNS servers${on} now.`;
  return `It replaces the DNS servers Windows uses${on} now: ${read.servers.join(', ')}.`;
}

// Why the change cannot be confirmed yet; null when it can.
export function dnsConfirmBlock(read: DnsInUse | null, failure: string | null): string | null {
  if (failure !== null || read === null || read.state === 'unread') return 'The DNS servers in use could not be read: press Retry.';
  if (read.state === 'disconnected') return 'No network connection is up.';
  return null;
}

// Read when a DNS proposal is opened and on Retry: from Windows, not from a
// snapshot kept a while.
export function useDnsInUse() {
  return useLatestRead<DnsInUse | null>(async () => dnsInUse((await api.getSystemInfo({ freshNetwork: true }))?.network), null);
}
