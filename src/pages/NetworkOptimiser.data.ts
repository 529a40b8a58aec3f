import type { EntryFacts } from '../features/tweaks/tweakRules';

export type NetworkTweakCategory = 'tcp' | 'dns' | 'wifi' | 'qos' | 'adapter';

// An entry the catalogue holds takes its name, texts, risk, rights and
// restart from it; the others carry their own.
export interface NetworkTweak extends EntryFacts {
  id: string;
  category: NetworkTweakCategory;
}

// Whether each is on is read from the machine when the page is shown.
export const networkTweaks: NetworkTweak[] = [
  { id: 'tcp-optimization', name: 'TCP Optimization', description: 'Optimize TCP window scaling, SACK, and congestion control', category: 'tcp', risk: 'low', requiresAdmin: true },
  { id: 'tcp-chimney', name: 'TCP Chimney Offload', description: 'Offload TCP processing to network adapter', category: 'tcp', risk: 'medium', requiresAdmin: true },
  { id: 'tcp-autotuning', category: 'tcp' },
  { id: 'rss', name: 'Receive Side Scaling (RSS)', description: 'Distribute network processing across CPU cores', category: 'tcp', risk: 'low', requiresAdmin: true },
  { id: 'dns-over-https', name: 'DNS over HTTPS', description: 'Encrypt DNS queries for privacy', category: 'dns', risk: 'low', requiresAdmin: false },
  { id: 'dns-cache', name: 'DNS Cache Optimization', description: 'Increase DNS cache TTL and size', category: 'dns', risk: 'low', requiresAdmin: true },
  { id: 'wifi-powersave', name: 'WiFi Power Saving', description: 'Disable WiFi power saving for lower latency', category: 'wifi', risk: 'low', requiresAdmin: true },
  { id: 'wifi-roaming', name: 'WiFi Roaming Aggressiveness', description: 'Set roaming to highest for seamless handoff', category: 'wifi', risk: 'low', requiresAdmin: true },
  { id: 'qos-packet', name: 'QoS Packet Scheduler', description: 'Enable Quality of Service packet scheduling', category: 'qos', risk: 'low', requiresAdmin: true },
  { id: 'dscp', name: 'DSCP Marking', description: 'Mark gaming/voice packets for priority', category: 'qos', risk: 'medium', requiresAdmin: true },
  { id: 'mtu', name: 'MTU Optimization', description: 'Set optimal MTU for your connection', category: 'adapter', risk: 'medium', requiresAdmin: true },
  { id: 'nagle', name: 'Disable Nagle Algorithm', description: 'Reduce latency for small packets (gaming)', category: 'tcp', risk: 'medium', requiresAdmin: true },
];

export interface DnsPreset {
  name: string;
  primary: string;
  secondary: string;
  line: string;
}

export const dnsPresets: DnsPreset[] = [
  { name: 'Cloudflare', primary: '1.1.1.1', secondary: '1.0.0.1', line: 'Fast, privacy-focused' },
  { name: 'Google', primary: '8.8.8.8', secondary: '8.8.4.4', line: 'Reliable, widely used' },
  { name: 'Quad9', primary: '9.9.9.9', secondary: '149.112.112.112', line: 'Security-focused, blocks malware' },
  { name: 'OpenDNS', primary: '208.67.222.222', secondary: '208.67.220.220', line: 'Family filtering options' },
  { name: 'NextDNS', primary: '45.90.28.0', secondary: '45.90.30.0', line: 'Customizable blocking' },
];

// What the diagnostics command really runs; every run is these three.
export const connectionChecks = {
  name: 'Connection Checks',
  line: 'Resolves a web address, pings your default gateway and pings a public DNS server.',
  steps: ['DNS resolution', 'Default gateway', 'Internet connectivity'],
};

// Shown for orientation; nothing carries them out yet.
export const quickProfiles = [
  { name: 'Apply Gaming Profile', line: 'Low latency, high throughput for games', outlined: false },
  { name: 'Apply Streaming Profile', line: 'Optimized for video streaming', outlined: false },
  { name: 'Balanced Profile', line: 'Good for general use', outlined: false },
  { name: 'Reset to Defaults', line: 'Restore Windows defaults', outlined: true },
];

export const advancedDns = [
  { name: 'DNS over HTTPS (DoH)', line: 'Encrypt DNS queries in supported browsers and apps' },
  { name: 'DNS over TLS (DoT)', line: 'Encrypt DNS at the transport layer' },
  { name: 'DNSSEC Validation', line: 'Validate DNS responses cryptographically' },
  { name: 'Local DNS Cache', line: 'Increase Windows DNS cache TTL' },
];
