import { PRIVACY_CATEGORIES, type PrivacySetting } from './Privacy.data';

export interface PrivacyReport {
  generatedAt: string;
  // How many of the page's settings the score and counts stand on.
  coverage: string;
  privacyScore: number;
  recommended: string;
  applied: string[];
  // By the page's category names, in the page's order.
  categories: Record<string, string>;
}

// The share of the recommended settings that are on, among those that can
// be read; none readable scores 0.
export function privacyScore(readable: readonly PrivacySetting[], isOn: (id: string) => boolean): number {
  const recommended = readable.filter((s) => s.recommended);
  if (recommended.length === 0) return 0;
  return Math.round((recommended.filter((s) => isOn(s.id)).length / recommended.length) * 100);
}

export function coverageText(readable: number, total: number): string {
  return `${readable} of ${total} settings can be read and changed here`;
}

// Built from the page's whole list, which of them can be read, and what was
// read for each (anything not read as on counts as off). Every count says
// what it covers: a setting that cannot be read is never counted as done.
export function buildReport(
  settings: readonly PrivacySetting[],
  canRead: (s: PrivacySetting) => boolean,
  isOn: (id: string) => boolean,
  now = new Date(),
): PrivacyReport {
  const readable = settings.filter(canRead);
  const on = readable.filter((s) => isOn(s.id));
  const recommended = settings.filter((s) => s.recommended);
  const recommendedReadable = recommended.filter(canRead);
  const unread = recommended.length - recommendedReadable.length;
  const categories: Record<string, string> = {};
  for (const c of PRIVACY_CATEGORIES) {
    const inside = settings.filter((s) => c.settings.includes(s.id));
    const read = inside.filter(canRead);
    if (inside.length === 0) categories[c.name] = 'No settings';
    else if (read.length === 0) categories[c.name] = `None of ${inside.length} can be read here`;
    else {
      const applied = `${read.filter((s) => isOn(s.id)).length}/${read.length} applied`;
      categories[c.name] = read.length < inside.length ? `${applied}; ${inside.length - read.length} of ${inside.length} cannot be read here` : applied;
    }
  }
  return {
    generatedAt: now.toISOString(),
    coverage: coverageText(readable.length, settings.length),
    privacyScore: privacyScore(readable, isOn),
    recommended:
      `${recommendedReadable.filter((s) => isOn(s.id)).length}/${recommendedReadable.length} recommended applied` +
      (unread > 0 ? `; ${unread} recommended cannot be read here` : ''),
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
    `${report.privacyScore}%</p><p>${escapeHtml(report.coverage)}</p><ul>${items}</ul></body></html>`
  );
}
