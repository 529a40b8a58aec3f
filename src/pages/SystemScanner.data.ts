// The scanner's checks, in scan order. A check is either read from this PC
// (`source`) or a checklist item: advice the user checks by hand, never
// shown as a result, since nothing the app can read tells its state.

export type Severity = 'low' | 'medium' | 'high' | 'critical';

// Where a reading comes from:
// - tweak: the catalogue entry's live registry value (applied = pass);
// - dns: the DNS servers of the system snapshot;
// - powerPlan: the active power plan.
export type CheckSource =
  | { kind: 'tweak'; tweakId: string; whenOff: 'warning' | 'fail' }
  | { kind: 'dns' }
  | { kind: 'powerPlan' };

export interface Check {
  id: string;
  category: string;
  name: string;
  description: string;
  severity: Severity;
  recommendation: string;
  recommendedValue?: string;
  source?: CheckSource;
}

export const SCAN_CATEGORIES = ['CPU', 'Memory', 'Storage', 'Graphics', 'Network', 'Power', 'System', 'Security'] as const;

// Time each category takes on screen, and the closing step.
export const CATEGORY_STEP_MS = 300;
export const FINAL_STEP_MS = 500;

// Well-known public resolvers (the network page's presets): a PC that uses
// one of them is not on its provider's default.
export const PUBLIC_DNS = [
  '1.1.1.1', '1.0.0.1',
  '8.8.8.8', '8.8.4.4',
  '9.9.9.9', '149.112.112.112',
  '208.67.222.222', '208.67.220.220',
  '45.90.28.0', '45.90.30.0',
];

// Plans that count as performance plans (lower-case parts of the name).
export const PERFORMANCE_PLAN_WORDS = ['high performance', 'ultimate'];

// Two checks have no finding of their own and get a generic entry.
function generic(category: string, check: string): Check {
  return {
    id: `${category.toLowerCase()}-${check}`,
    category,
    name: check,
    description: `Check ${check}`,
    severity: 'low',
    recommendation: 'Manual review needed',
  };
}

export const checks: readonly Check[] = [
  { id: 'cpu-governor', category: 'CPU', name: 'CPU Governor', description: 'Processor performance state management', severity: 'medium', recommendation: 'Set to High Performance for consistent clocks', recommendedValue: 'High Performance' },
  { id: 'cpu-boost', category: 'CPU', name: 'CPU Boost', description: 'Turbo Boost / Precision Boost enabled', severity: 'low', recommendation: 'Keep enabled' },
  { id: 'cpu-core-parking', category: 'CPU', name: 'Core Parking', description: 'CPU core parking aggressiveness', severity: 'medium', recommendation: 'Disable for gaming/workstation', recommendedValue: 'Disabled' },
  { id: 'cpu-interrupts', category: 'CPU', name: 'Interrupt Affinity', description: 'Hardware interrupt distribution', severity: 'low', recommendation: 'Distribute away from core 0', recommendedValue: 'Optimized' },
  { id: 'cpu-spectre', category: 'CPU', name: 'Spectre/Meltdown Mitigations', description: 'CPU vulnerability mitigations', severity: 'high', recommendation: 'Keep enabled - secure' },

  { id: 'mem-standby', category: 'Memory', name: 'Standby List Management', description: 'Memory standby list trimming', severity: 'medium', recommendation: 'Enable aggressive trimming', recommendedValue: 'Aggressive' },
  { id: 'mem-large-pages', category: 'Memory', name: 'Large Pages', description: 'Large page support for apps', severity: 'low', recommendation: 'Enable for VMs/databases', recommendedValue: 'Enabled' },
  { id: 'mem-compression', category: 'Memory', name: 'Memory Compression', description: 'Windows memory compression', severity: 'low', recommendation: 'Keep enabled' },
  { id: 'mem-priority', category: 'Memory', name: 'Memory Priority', description: 'Working set prioritization', severity: 'medium', recommendation: 'Optimize for foreground', recommendedValue: 'Optimized' },

  { id: 'storage-trim', category: 'Storage', name: 'TRIM / Optimize Drives', description: 'SSD TRIM scheduling', severity: 'low', recommendation: 'Keep a weekly schedule', recommendedValue: 'Weekly' },
  { id: 'storage-write-cache', category: 'Storage', name: 'Write Caching', description: 'Disk write caching policy', severity: 'medium', recommendation: 'Enable with UPS/battery', recommendedValue: 'Enabled' },
  { id: 'storage-8dot3', category: 'Storage', name: '8.3 Filename Creation', description: 'Legacy short name generation', severity: 'low', recommendation: 'Disable on modern systems', recommendedValue: 'Disabled' },
  { id: 'storage-prefetch', category: 'Storage', name: 'Prefetch / Superfetch', description: 'Application launch optimization', severity: 'low', recommendation: 'Disable on SSD', recommendedValue: 'Disabled (SSD)' },
  generic('Storage', 'superfetch'),

  { id: 'gfx-hag', category: 'Graphics', name: 'Hardware-Accelerated GPU Scheduling', description: 'GPU scheduling optimization', severity: 'medium', recommendation: 'Enable for Win10 2004+', recommendedValue: 'Enabled' },
  { id: 'gfx-gpu-sched', category: 'Graphics', name: 'GPU Scheduling', description: 'GPU priority for foreground', severity: 'low', recommendation: 'Enable for gaming', recommendedValue: 'Enabled' },
  { id: 'gfx-hw-cursor', category: 'Graphics', name: 'Hardware Cursor', description: 'GPU-accelerated cursor', severity: 'low', recommendation: 'Keep enabled' },
  { id: 'gfx-dx12', category: 'Graphics', name: 'DirectX 12 Ultimate', description: 'Latest DX12 features', severity: 'low', recommendation: 'Check whether your GPU supports it' },

  {
    id: 'net-tcp-autotuning', category: 'Network', name: 'TCP Auto-tuning', description: 'Dynamic receive window scaling', severity: 'low',
    recommendation: 'Keep receive window scaling at its normal level',
    source: { kind: 'tweak', tweakId: 'tcp-autotuning', whenOff: 'warning' },
  },
  { id: 'net-rss', category: 'Network', name: 'Receive Side Scaling', description: 'Multi-core packet processing', severity: 'low', recommendation: 'Keep enabled' },
  { id: 'net-chimney', category: 'Network', name: 'TCP Chimney Offload', description: 'TCP offload to NIC', severity: 'low', recommendation: 'Deprecated in modern Windows' },
  { id: 'net-qos', category: 'Network', name: 'QoS Packet Scheduler', description: 'Quality of Service', severity: 'low', recommendation: 'Keep enabled' },
  {
    id: 'net-dns', category: 'Network', name: 'DNS Configuration', description: 'DNS server settings', severity: 'low',
    recommendation: 'Use Cloudflare/Quad9', recommendedValue: '1.1.1.1', source: { kind: 'dns' },
  },

  {
    id: 'power-plan', category: 'Power', name: 'Active Power Plan', description: 'Current power scheme', severity: 'medium',
    recommendation: 'Use High Performance or Ultimate', recommendedValue: 'High Performance', source: { kind: 'powerPlan' },
  },
  { id: 'power-throttling', category: 'Power', name: 'Power Throttling', description: 'Background task throttling', severity: 'medium', recommendation: 'Disable for performance', recommendedValue: 'Disabled' },
  { id: 'power-sleep', category: 'Power', name: 'Sleep Settings', description: 'Sleep/hibernate timeouts', severity: 'low', recommendation: 'Configure for your usage' },
  generic('Power', 'hibernate'),
  { id: 'power-usb', category: 'Power', name: 'USB Selective Suspend', description: 'USB power saving', severity: 'low', recommendation: 'Disable for devices', recommendedValue: 'Disabled' },

  {
    id: 'sys-telemetry', category: 'System', name: 'Telemetry Level', description: 'Diagnostic data sent to Microsoft', severity: 'high',
    recommendation: 'Set to Basic (minimum)', source: { kind: 'tweak', tweakId: 'telemetry-level', whenOff: 'fail' },
  },
  { id: 'sys-error-report', category: 'System', name: 'Error Reporting', description: 'Windows Error Reporting', severity: 'medium', recommendation: 'Disable for privacy', recommendedValue: 'Disabled' },
  { id: 'sys-cortana', category: 'System', name: 'Cortana', description: 'Digital assistant service', severity: 'low', recommendation: 'Disable if unused', recommendedValue: 'Disabled' },
  {
    id: 'sys-tips', category: 'System', name: 'Tips & Suggestions', description: 'Windows tips in UI', severity: 'low',
    recommendation: 'Disable', source: { kind: 'tweak', tweakId: 'tailored-experiences', whenOff: 'fail' },
  },
  { id: 'sys-updates', category: 'System', name: 'Update Behavior', description: 'Windows Update settings', severity: 'low', recommendation: 'Configure active hours' },

  { id: 'sec-defender', category: 'Security', name: 'Windows Defender', description: 'Real-time protection', severity: 'critical', recommendation: 'Keep enabled - essential' },
  { id: 'sec-firewall', category: 'Security', name: 'Firewall', description: 'Network firewall', severity: 'critical', recommendation: 'Keep enabled on every profile - essential' },
  { id: 'sec-uac', category: 'Security', name: 'UAC Level', description: 'User Account Control', severity: 'high', recommendation: 'Default (notify on changes)', recommendedValue: 'Default' },
  { id: 'sec-smartscreen', category: 'Security', name: 'SmartScreen', description: 'App/URL reputation', severity: 'high', recommendation: 'Keep enabled' },
  { id: 'sec-exploit-guard', category: 'Security', name: 'Exploit Protection', description: 'Mitigation policies', severity: 'medium', recommendation: 'Review for compatibility' },
];
