import type { ScanIssue, ScanResult, TweakRecord } from '../api/types';
import type { Facts, Outcome } from '../features/scan/scanFacts';
import { PERFORMANCE_PLAN_WORDS, PUBLIC_DNS, type Check, type Severity } from './SystemScanner.data';
import { adminBlocked } from '../features/tweaks/tweakRules';

// "checklist": advice only, not read from this PC, so never a result.
export type RowStatus = 'pass' | 'warning' | 'fail' | 'info' | 'checklist';

// A tweak a row's Fix applies: what it is called, what it changes, and
// whether Windows lets only an administrator change it.
export interface FixTweak {
  id: string;
  name: string;
  requiresAdmin: boolean;
  currentValue: string;
  recommendedValue: string;
}

function fixTweakOf(entry: TweakRecord): FixTweak {
  return {
    id: entry.id,
    name: entry.name,
    requiresAdmin: entry.requires_admin,
    currentValue: entry.current_value,
    recommendedValue: entry.recommended_value,
  };
}

// Mouse and keyboard settings (button swap, pointer trails, accessibility
// keys, key repeat) are a person's choice: no finding applies them.
const PREFERENCE_CATEGORY = 'input';

// Where a row comes from: a finding of the program's own scan of this PC,
// a check read from this PC, or a checklist item (advice, not read).
export type RowKind = 'finding' | 'check' | 'checklist';

export interface ScanRow {
  id: string;
  kind: RowKind;
  category: string;
  name: string;
  description: string;
  status: RowStatus;
  severity: Severity;
  recommendation: string;
  // Not passed, and its Fix changes what the row measured.
  autoFixable: boolean;
  fixTweaks?: FixTweak[];
  currentValue?: string;
  recommendedValue?: string;
  // Where the reading came from, or why there is none.
  note?: string;
}

export type { Facts, Outcome, PowerPlan } from '../features/scan/scanFacts';

export const CHECKLIST_NOTE = 'Not read from this PC: check it yourself.';

function unread(row: ScanRow, why: string): ScanRow {
  return { ...row, status: 'info', currentValue: undefined, note: why };
}

export function rowFor(check: Check, facts: Facts): ScanRow {
  const row: ScanRow = {
    id: check.id,
    kind: check.source ? 'check' : 'checklist',
    category: check.category,
    name: check.name,
    description: check.description,
    status: 'checklist',
    severity: check.severity,
    recommendation: check.recommendation,
    autoFixable: false,
    recommendedValue: check.recommendedValue,
  };
  const source = check.source;
  if (!source) return { ...row, note: CHECKLIST_NOTE };

  if (source.kind === 'tweak') {
    if (!facts.catalogue.ok) return unread(row, `Could not be read: ${facts.catalogue.error}`);
    const entry = facts.catalogue.value.find((t) => t.id === source.tweakId);
    if (!entry) return unread(row, 'Could not be read: the tweak catalogue has no entry for this check.');
    const value = (v: string) => `${entry.registry_value_name} = ${v}`;
    return {
      ...row,
      status: entry.is_applied ? 'pass' : source.whenOff,
      autoFixable: !entry.is_applied,
      fixTweaks: entry.is_applied ? undefined : [fixTweakOf(entry)],
      currentValue: value(entry.current_value),
      recommendedValue: value(entry.recommended_value),
      note: `Read from ${entry.registry_path}; the fix applies "${entry.name}".`,
    };
  }

  if (source.kind === 'dns') {
    const servers = facts.snapshot?.network?.dns;
    if (!Array.isArray(servers)) return unread(row, 'Could not be read: no system information is available.');
    const onPublic = servers.some((s) => PUBLIC_DNS.includes(s));
    return {
      ...row,
      status: onPublic ? 'pass' : 'warning',
      currentValue: servers.length > 0 ? servers.join(', ') : 'None',
      note: 'Read from the active network adapter.',
    };
  }

  if (!facts.powerPlans.ok) return unread(row, `Could not be read: ${facts.powerPlans.error}`);
  const active = facts.powerPlans.value.find((p) => p.isActive);
  if (!active) return unread(row, 'Could not be read: no power plan is marked active.');
  const name = active.name.toLowerCase();
  return {
    ...row,
    status: PERFORMANCE_PLAN_WORDS.some((w) => name.includes(w)) ? 'pass' : 'warning',
    currentValue: active.name,
    note: 'Read from the power plans.',
  };
}

const FINDING_STATUS: Record<string, RowStatus> = { critical: 'fail', high: 'fail', medium: 'warning', low: 'warning' };
const SEVERITIES: readonly Severity[] = ['low', 'medium', 'high', 'critical'];

// One finding of the program's scan as a row. Only a finding the scan marks
// fixable (its tweaks change what it measured) gets a Fix, which applies
// the tweaks it names that the catalogue holds, that are not applied yet
// and that are no personal preference.
export function findingRow(issue: ScanIssue, index: number, catalogue: Outcome<TweakRecord[]>): ScanRow {
  const severity = SEVERITIES.find((s) => s === issue.severity) ?? 'low';
  const entries = catalogue.ok ? catalogue.value : [];
  const fixTweaks: FixTweak[] = [];
  for (const id of issue.auto_fixable === true ? (issue.tweak_ids ?? []) : []) {
    const entry = entries.find((t) => t.id === id);
    if (entry && !entry.is_applied && entry.category_id !== PREFERENCE_CATEGORY && !fixTweaks.some((f) => f.id === id)) {
      fixTweaks.push(fixTweakOf(entry));
    }
  }
  return {
    id: `finding-${index}`,
    kind: 'finding',
    category: issue.category,
    name: issue.title,
    description: issue.description,
    status: FINDING_STATUS[issue.severity] ?? 'warning',
    severity,
    recommendation: issue.recommendation,
    autoFixable: fixTweaks.length > 0,
    fixTweaks: fixTweaks.length > 0 ? fixTweaks : undefined,
    note: fixTweaks.length > 0 ? `The fix applies ${fixTweaks.length === 1 ? 'one tweak' : `${fixTweaks.length} tweaks`} from the catalogue.` : undefined,
  };
}

export function findingRows(health: Outcome<ScanResult>, catalogue: Outcome<TweakRecord[]>): ScanRow[] {
  return health.ok ? health.value.issues.map((issue, i) => findingRow(issue, i, catalogue)) : [];
}

// The tweaks of a row's Fix that this user may apply: a standard user
// changes only what needs no administrator rights.
export function usableFixes(row: ScanRow, isAdmin: boolean): FixTweak[] {
  return (row.fixTweaks ?? []).filter((f) => !adminBlocked(isAdmin, f.requiresAdmin));
}

export interface StatusCounts {
  total: number;
  pass: number;
  warning: number;
  fail: number;
  info: number;
  checklist: number;
}

// Rows read from this PC (checks, whatever their outcome) against the
// checklist read by no one; findings are the scan's own, not checks.
export function checkTotals(rows: readonly ScanRow[]): { read: number; byHand: number } {
  return {
    read: rows.filter((r) => r.kind === 'check').length,
    byHand: rows.filter((r) => r.kind === 'checklist').length,
  };
}

export function countStatuses(rows: readonly ScanRow[]): StatusCounts {
  const counts: StatusCounts = { total: rows.length, pass: 0, warning: 0, fail: 0, info: 0, checklist: 0 };
  for (const r of rows) counts[r.status] += 1;
  return counts;
}

// Findings worth a look: read rows that did not pass. Checklist items are
// advice, not findings.
export function issueCount(rows: readonly ScanRow[]): number {
  return rows.filter((r) => r.status !== 'pass' && r.status !== 'checklist').length;
}

export function scanReport(rows: readonly ScanRow[], health: Outcome<ScanResult> | null, at: number) {
  return {
    timestamp: at,
    summary: countStatuses(rows),
    health: health?.ok ? { score: health.value.score, summary: health.value.summary } : null,
    results: rows,
  };
}
