// Sample answers for the development server opened in an ordinary browser
// tab, where no native side exists. Only development builds load this file;
// the shipped bundle never contains it.
import type {
  AIRecommendation,
  CategoryRecord,
  CleanupResult,
  HistoryCounts,
  OptimisationRecord,
  RestoreFromPointReply,
  RestorePointReply,
  ScanResult,
  SystemInfo,
  TweakRecord,
  TweakReply,
  TweakStatus,
} from './types';

const GiB = 1024 ** 3;

export function previewSystemInfo(): SystemInfo {
  return {
    cpu: { name: 'Preview 16-Core Processor', cores: 16, threads: 32, usage: 12, temperature: 48, clockSpeed: 4.5 },
    gpu: [
      {
        name: 'Preview Graphics 24GB',
        vendor: 'Preview',
        memoryTotal: 24 * GiB,
        memoryUsed: 3 * GiB,
        usage: 8,
        temperature: 45,
        clockSpeed: 2.5,
        driverVersion: '1.0.0',
      },
    ],
    memory: { total: 32 * GiB, used: 11 * GiB, available: 21 * GiB },
    storage: [{ name: 'C:', type: 'SSD', total: 2000 * GiB, used: 640 * GiB, available: 1360 * GiB }],
    os: { name: 'Windows 11 Pro', version: '23H2', build: '22631', architecture: 'x64' },
    motherboard: { manufacturer: 'Preview', model: 'Desktop Board', biosVersion: '1.0' },
    network: { adapter: 'Ethernet', ip: '192.168.1.20', gateway: '192.168.1.1', dns: ['192.168.1.1'], status: 'Connected' },
  };
}

export function previewApplied(id: string): TweakReply {
  return { success: true, message: `[Preview] ${id} applied (no backend in browser mode)`, previousValue: 'NotSet', newValue: '1' };
}

export function previewRestored(id: string): TweakReply {
  return { success: true, message: `[Preview] ${id} restored (no backend in browser mode)`, previousValue: '1', newValue: 'NotSet' };
}

export function previewTweakStatus(): TweakStatus {
  return { current: 'Not set', original: 'Not set', recommended: 'Not set', isApplied: false };
}

export function previewScan(): ScanResult {
  return { issues: [], score: 92, summary: 'Preview mode: system scan simulated.' };
}

export function previewCleanup(categories: string[]): CleanupResult {
  return {
    freedSpace: 2147483648,
    cleanedItems: categories.map((category) => ({ category, count: 12, size: 178257920 })),
    errors: [],
    notRemoved: [],
  };
}

export function previewHistory(offset = 0): OptimisationRecord[] {
  if (offset > 0) return [];
  const now = Math.floor(Date.now() / 1000);
  const row = (id: string, tweak: string, name: string, category: string, ago: number, rolledBack: boolean) => ({
    id,
    tweak_id: tweak,
    name,
    category,
    previous_value: 'NotSet',
    new_value: '1',
    timestamp: now - ago,
    success: 1,
    error_message: null,
    rolled_back: rolledBack ? 1 : 0,
    rolled_back_at: rolledBack ? now - ago + 3600 : null,
    undoes_id: null,
  });
  return [
    row('preview-1', 'game-mode', 'Enable Game Mode', 'gaming', 1800, false),
    row('preview-2', 'menu-show-delay', 'Reduce Menu Show Delay', 'system_responsiveness', 5400, false),
    row('preview-3', 'disable-telemetry', 'Disable Telemetry', 'privacy', 86400 + 3600, true),
  ];
}

export function previewHistoryCounts(): HistoryCounts {
  const rows = previewHistory();
  const rolledBack = rows.filter((r) => r.rolled_back === 1).length;
  return { total: rows.length, successful: rows.length - rolledBack, failed: 0, rolledBack, restored: 0 };
}

export function previewRestorePoint(): RestorePointReply {
  return { success: true, id: `preview-${Date.now()}`, message: 'Snapshot saved and Windows restore point created' };
}

export function previewRestoreFromPoint(): RestoreFromPointReply {
  return { success: true, restored: 33, failed: 0, inPlace: 0, leftOut: 0, needsAdmin: 0, notTried: 0, unknown: 0, message: '33 tweaks restored, 0 failed' };
}

export function previewAnswer(question: string): string {
  return `Hi, I'm Kesta AI, the assistant built into Quillbright. My model runs only inside the installed application, so this preview cannot answer. You asked: "${question}"`;
}

export function previewRecommendations(): AIRecommendation[] {
  return [
    { id: 'preview-tweak', type: 'tweak', title: 'Enable Game Mode', description: 'Prioritises games.', priority: 'high', tweakId: 'game-mode' },
    { id: 'preview-cleanup', type: 'cleanup', title: 'Clean temporary files', description: 'Frees disk space.', priority: 'medium' },
    { id: 'preview-setting', type: 'setting', title: 'Review startup apps', description: 'Faster boot.', priority: 'low' },
  ];
}

const previewCategoryIds: [string, string, string][] = [
  ['windows_performance', 'Windows Performance', 'Core Windows speed settings'],
  ['gaming', 'Gaming Optimisation', 'Settings for smoother games'],
  ['system_responsiveness', 'System Responsiveness', 'Snappier menus and input'],
  ['storage', 'Storage Optimisation', 'Disk and file-system settings'],
  ['privacy', 'Privacy', 'Less data sent to Microsoft'],
  ['network', 'Network Optimisation', 'Lower latency networking'],
  ['advanced', 'Advanced Tweaks', 'For experienced users'],
];

export function previewCategories(): CategoryRecord[] {
  const icons = ['cpu', 'gamepad-2', 'zap', 'hard-drive', 'shield', 'wifi', 'sliders-horizontal'];
  return previewCategoryIds.map(([id, name, description], i) => ({ id, name, description, icon: icons[i], sort_order: i + 1 }));
}

export function previewTweaks(): TweakRecord[] {
  return Array.from({ length: 10 }, (_, i) => {
    const category = previewCategoryIds[i % previewCategoryIds.length][0];
    const path = `HKEY_CURRENT_USER\\Software\\Preview\\Tweak${i + 1}`;
    return {
      id: `preview-tweak-${i + 1}`,
      category_id: category,
      name: `Preview Tweak ${i + 1}`,
      description: 'A sample tweak shown in browser preview mode.',
      explanation: 'Preview data: the real catalogue comes from the app.',
      expected_benefit: 'None in preview',
      risk_rating: (['low', 'medium', 'high'] as const)[i % 3],
      compatibility_requirements: 'Windows 10/11',
      registry_path: path,
      registry_value_name: 'Value',
      registry_type: 'DWORD',
      original_value: 'Not set',
      current_value: 'Not set',
      recommended_value: '1',
      requires_restart: false,
      requires_admin: i % 2 === 0,
      verification_command: `reg query "${path}" /v Value`,
      rollback_command: `reg delete "${path}" /v Value /f`,
      is_applied: false,
    };
  });
}
