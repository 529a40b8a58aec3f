import { PRIVACY_CATEGORIES, type PrivacyCategoryId, type PrivacySetting } from './Privacy.data';

export interface PrivacyReport {
  generatedAt: string;
  privacyScore: number;
  applied: string[];
  categories: Record<PrivacyCategoryId, string>;
}

// Built from the whole list and what was read for each setting (anything
// not read as on counts as off).
export function buildReport(settings: readonly PrivacySetting[], isOn: (id: string) => boolean, now = new Date()): PrivacyReport {
  const on = settings.filter((s) => isOn(s.id));
  const categories = {} as Record<PrivacyCategoryId, string>;
  for (const c of PRIVACY_CATEGORIES) {
    const inside = settings.filter((s) => s.category === c.id);
    categories[c.id] = inside.length === 0 ? 'No settings' : `${inside.filter((s) => isOn(s.id)).length}/${inside.length} applied`;
  }
  return {
    generatedAt: now.toISOString(),
    privacyScore: Math.round((on.length / Math.max(settings.length, 1)) * 100),
    applied: on.map((s) => s.name),
    categories,
  };
}

const HTML_ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"]/g, (c) => HTML_ESCAPES[c]);
}

export function reportHtml(report: PrivacyReport): string {
  const items = report.applied.map((name) => `<li>${escapeHtml(name)}</li>`).join('');
  return (
    '<html><head><title>Quillbright Privacy Report</title></head><body><h1>Privacy Report</h1><p>Score: ' +
    `${report.privacyScore}%</p><ul>${items}</ul></body></html>`
  );
}
