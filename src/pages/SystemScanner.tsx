import clsx from 'clsx';
import { motion } from 'framer-motion';
import {
  AlertTriangle,
  CheckCircle,
  ClipboardCopy,
  Gauge,
  Info,
  ListChecks,
  Loader2,
  Search,
  Wrench,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatestRequest } from '../api/latestRequest';
import { useNotify } from '../components/kit/notify';
import EmptyState from '../components/ui/EmptyState';
import ExpandableCard from '../components/ui/ExpandableCard';
import PageHeader from '../components/ui/PageHeader';
import ProgressBar from '../components/ui/ProgressBar';
import ValueBox from '../components/ui/ValueBox';
import { copyText } from '../lib/copy';
import type { ScanResult } from '../api/types';
import { useAppStore } from '../store/appStore';
import { readScanFacts } from '../features/scan/scanFacts';
import { NOT_AVAILABLE_REASON } from '../features/tweaks/tweakRules';
import { NEEDS_ADMIN } from '../features/tweaks/TweakRow';
import { runTweaks } from '../features/tweaks/tweakStore';
import { reportDeclined, runCountsText } from '../features/tweaks/runNotice';
import { CATEGORY_STEP_MS, FINAL_STEP_MS, SCAN_CATEGORIES, checks } from './SystemScanner.data';
import FixDialog from './systemScanner/FixDialog';
import {
  checkTotals,
  countStatuses,
  findingRows,
  issueCount,
  rowFor,
  usableFixes,
  scanReport,
  type FixTweak,
  type Outcome,
  type RowStatus,
  type ScanRow,
} from './SystemScanner.readings';

type Filter = 'all' | RowStatus;

// The three groups of rows, in the order they are listed.
const sections: { kind: ScanRow['kind']; title: string; line: string }[] = [
  { kind: 'finding', title: 'Findings', line: 'What the scan found on this PC' },
  { kind: 'check', title: 'Checks', line: 'Settings read from this PC' },
  { kind: 'checklist', title: 'Checklist', line: 'Not read from this PC: advice to check by hand' },
];

const filters: { id: Filter; label: string }[] = [
  { id: 'all', label: 'All' },
  { id: 'fail', label: 'Fail' },
  { id: 'warning', label: 'Warning' },
  { id: 'info', label: 'Info' },
  { id: 'pass', label: 'Pass' },
  { id: 'checklist', label: 'Checklist' },
];

const statusLook: Record<RowStatus, { icon: LucideIcon; text: string; tile: string; badge: string; word: string }> = {
  pass: { icon: CheckCircle, text: 'text-kesta-success', tile: 'bg-kesta-success/10', badge: 'kesta-badge-success', word: 'Pass' },
  warning: { icon: AlertTriangle, text: 'text-kesta-warning', tile: 'bg-kesta-warning/10', badge: 'kesta-badge-warning', word: 'Warning' },
  fail: { icon: AlertTriangle, text: 'text-kesta-error', tile: 'bg-kesta-error/10', badge: 'kesta-badge-error', word: 'Fail' },
  info: { icon: Info, text: 'text-kesta-info', tile: 'bg-kesta-info/10', badge: 'kesta-badge-info', word: 'Info' },
  checklist: { icon: ListChecks, text: 'text-kesta-text-dim', tile: 'bg-kesta-panel-hover', badge: 'kesta-badge-dim', word: 'Checklist' },
};

const severityBadge: Record<string, string> = {
  critical: 'kesta-badge-error',
  high: 'kesta-badge-error',
  medium: 'kesta-badge-warning',
  low: 'kesta-badge-info',
};

function Counter({ label, value, tone }: { label: string; value: number; tone: string }) {
  return (
    <div className="kesta-card-sm flex flex-col justify-center text-center" data-testid={`counter-${label}`}>
      <p className={clsx('font-mono text-display-sm font-bold tabular-nums', tone)}>{value}</p>
      <p className="text-xs text-kesta-text-muted">{label}</p>
    </div>
  );
}

export default function SystemScanner() {
  const isAdmin = useAppStore((s) => s.isAdmin);
  const notify = useNotify();

  const [results, setResults] = useState<ScanRow[]>([]);
  const [scanning, setScanning] = useState(false);
  const [scanProgress, setScanProgress] = useState(0);
  const [currentScan, setCurrentScan] = useState('');
  const [lastScan, setLastScan] = useState<Date | null>(null);
  const [filterStatus, setFilterStatus] = useState<Filter>('all');
  const [expandedResult, setExpandedResult] = useState<string | null>(null);
  const [health, setHealth] = useState<Outcome<ScanResult> | null>(null);
  const [fixing, setFixing] = useState<string | null>(null);
  // The batch Fix being asked about, and how to answer the row that asked.
  const [asking, setAsking] = useState<{ row: ScanRow; tweaks: FixTweak[]; answer: (ids: string[] | null) => void } | null>(null);

  // Only the newest run may write: a new scan, or leaving the page, makes
  // every older run's later steps do nothing. Leaving also stops the steps'
  // timers and tells a fix in flight not to rescan.
  const scans = useLatestRequest();
  const fixes = useLatestRequest();
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);

  const wait = useCallback(
    (ms: number) =>
      new Promise<void>((resolve) => {
        const timer = setTimeout(() => {
          timers.current.delete(timer);
          resolve();
        }, ms);
        timers.current.add(timer);
      }),
    [],
  );

  const runScan = useCallback(async () => {
    const run = scans.begin();
    setScanning(true);
    setScanProgress(0);
    setResults([]);
    setHealth(null);
    setExpandedResult(null);

    // Everything a row can be read from, asked once at the start.
    const facts = readScanFacts();

    const rows: ScanRow[] = [];
    for (let i = 0; i < SCAN_CATEGORIES.length; i += 1) {
      const category = SCAN_CATEGORIES[i];
      setCurrentScan(`Scanning ${category}...`);
      setScanProgress(Math.round((i / SCAN_CATEGORIES.length) * 100));
      const [, read] = await Promise.all([wait(CATEGORY_STEP_MS), facts]);
      if (!run.isCurrent()) return;
      if (i === 0) {
        setHealth(read.health);
        rows.push(...findingRows(read.health, read.catalogue));
      }
      rows.push(...checks.filter((c) => c.category === category).map((c) => rowFor(c, read)));
      setResults([...rows]);
    }
    setCurrentScan('Finalizing...');
    setScanProgress(100);
    await wait(FINAL_STEP_MS);
    if (!run.isCurrent()) return;
    setScanning(false);
    setCurrentScan('');
    setLastScan(new Date());
    notify.success('Scan Complete', `Found ${issueCount(rows)} issues`);
  }, [scans, wait, notify]);

  // Several tweaks at once are a bigger step than one: each is named, and
  // the user may leave any out.
  const choose = (row: ScanRow, tweaks: FixTweak[]) =>
    new Promise<string[] | null>((resolve) => {
      setAsking({
        row,
        tweaks,
        answer: (ids) => {
          setAsking(null);
          resolve(ids);
        },
      });
    });

  const fix = async (row: ScanRow) => {
    const usable = usableFixes(row, isAdmin);
    if (usable.length === 0 || scanning || fixing) return;
    setFixing(row.id);
    const ids = usable.length > 1 ? await choose(row, usable) : usable.map((t) => t.id);
    if (ids === null || ids.length === 0) {
      setFixing(null);
      return;
    }
    const tweaks = usable.filter((t) => ids.includes(t.id));
    const request = fixes.begin();
    const outcome = await runTweaks(ids, true, { stopOnFailure: false, subject: 'Fix' });
    // Cancel at the risk question sent nothing: no rescan is needed.
    if (reportDeclined(outcome, 'Fix')) {
      if (request.isCurrent()) setFixing(null);
      return;
    }
    // A tweak the catalogue no longer holds, or one needing rights the
    // window lacks, was not sent: it did not apply.
    const firstError =
      outcome.readError ??
      outcome.firstError ??
      (outcome.unknown > 0 ? NOT_AVAILABLE_REASON : outcome.needsAdmin > 0 ? NEEDS_ADMIN : null);
    // The machine may have changed, so the answer is told even when the
    // page is gone; only the rescan belongs to the page. A tweak found in
    // place was not sent again, and the notice says so.
    if (firstError === null) {
      notify.success(
        'Fix Applied',
        outcome.inPlace > 0 ? runCountsText(outcome) : tweaks.length === 1 ? (outcome.lastMessage ?? '') : `${outcome.applied} tweaks applied`,
      );
    }
    else if (tweaks.length === 1) notify.error('Fix Failed', firstError);
    else notify.error('Fix Failed', `${outcome.applied} of ${tweaks.length} tweaks applied; ${firstError}`);
    if (!request.isCurrent()) return;
    setFixing(null);
    void runScan();
  };

  const exportReport = async () => {
    const report = scanReport(results, health, Date.now());
    if (await copyText(JSON.stringify(report, null, 2))) {
      notify.success('Report Copied', 'Scan report copied to clipboard');
    } else {
      notify.error('Copy Failed', 'The clipboard refused the scan report');
    }
  };

  const counts = countStatuses(results);
  const totals = checkTotals(results);
  const shown = filterStatus === 'all' ? results : results.filter((r) => r.status === filterStatus);
  const busy = scanning || fixing !== null;
  const countOf = (f: Filter) => (f === 'all' ? counts.total : counts[f]);

  const renderRow = (row: ScanRow, i: number) => {
    const look = statusLook[row.status];
    const offered = row.status !== 'pass' && (row.fixTweaks?.length ?? 0) > 0;
    const usable = usableFixes(row, isAdmin);
    const adminOnly = offered && usable.length === 0;
    return (
      <motion.li
        key={row.id}
        initial={{ opacity: 0, y: 4 }}
        animate={{ opacity: 1, y: 0 }}
        transition={{ delay: i * 0.02 }}
        data-testid={`result-${row.id}`}
        data-status={row.status}
        data-kind={row.kind}
      >
        <ExpandableCard
          expanded={expandedResult === row.id}
          onToggle={() => setExpandedResult((cur) => (cur === row.id ? null : row.id))}
          toggleLabel={row.name}
          header={
            <div className="flex items-start gap-3">
              <span className={clsx('flex h-9 w-9 shrink-0 items-center justify-center rounded-lg', look.tile)}>
                <look.icon className={clsx('h-4 w-4', look.text)} aria-hidden />
              </span>
              <div className="min-w-0 flex-1">
                <div className="flex flex-wrap items-center gap-2">
                  <span className="font-medium">{row.name}</span>
                  <span className={look.badge}>{look.word}</span>
                  <span className={severityBadge[row.severity] ?? 'kesta-badge-dim'} data-testid="severity">
                    {row.severity}
                  </span>
                  {row.autoFixable && <span className="kesta-badge-accent">Auto-fixable</span>}
                </div>
                <p className="mt-0.5 break-words text-body-sm text-kesta-text-muted">{row.description}</p>
              </div>
            </div>
          }
          actions={
            offered ? (
              <button
                type="button"
                className="kesta-btn-primary kesta-btn-sm"
                disabled={adminOnly || busy}
                title={adminOnly ? 'Needs administrator rights' : undefined}
                aria-label={`Fix ${row.name}`}
                onClick={() => void fix(row)}
              >
                {fixing === row.id ? <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden /> : <Wrench className="h-3.5 w-3.5" aria-hidden />}
                Fix
              </button>
            ) : undefined
          }
        >
          <div className="space-y-3">
            {(row.currentValue !== undefined || row.recommendedValue !== undefined) && (
              <div className="kesta-grid-2 gap-3">
                {row.currentValue !== undefined && <ValueBox label="Current Value" value={row.currentValue} />}
                {row.recommendedValue !== undefined && <ValueBox label="Recommended Value" value={row.recommendedValue} accent />}
              </div>
            )}
            <div className="rounded-xl border bg-kesta-bg/40 p-3">
              <p className="text-xs text-kesta-text-muted">Recommendation</p>
              <p className="mt-1 text-body-sm">{row.recommendation}</p>
            </div>
            {row.note && (
              <p className="text-xs text-kesta-text-muted" data-testid="scan-note">
                {row.note}
              </p>
            )}
            {offered && !isAdmin && (
              <p className="text-xs text-kesta-text-muted" data-testid="fix-rights">
                {adminOnly
                  ? 'The fix needs administrator rights: restart Quillbright as administrator to apply it.'
                  : usable.length < (row.fixTweaks?.length ?? 0)
                    ? `Without administrator rights the fix applies ${usable.length} of its ${row.fixTweaks?.length} tweaks.`
                    : 'The fix needs no administrator rights.'}
              </p>
            )}
          </div>
        </ExpandableCard>
      </motion.li>
    );
  };

  return (
    <div className="space-y-6">
      <PageHeader
        title="System Scanner"
        subtitle="Comprehensive system health and optimization scan"
        actions={
          <>
            <button
              type="button"
              className="kesta-btn-secondary"
              disabled={results.length === 0 || scanning}
              onClick={() => void exportReport()}
            >
              <ClipboardCopy className="h-4 w-4" aria-hidden />
              Export Report
            </button>
            <button type="button" className="kesta-btn-primary" disabled={busy} onClick={() => void runScan()}>
              {scanning ? (
                <>
                  <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
                  Scanning... {scanProgress}%
                </>
              ) : (
                <>
                  <Search className="h-4 w-4" aria-hidden />
                  Run Full Scan
                </>
              )}
            </button>
          </>
        }
      />

      {scanning && (
        <div className="kesta-card border-kesta-accent/30" data-testid="scan-progress">
          <div className="mb-2 flex items-center justify-between text-body-sm">
            <span data-testid="scan-label">{currentScan}</span>
            <span className="font-mono tabular-nums" data-testid="scan-percent">
              {scanProgress}%
            </span>
          </div>
          <ProgressBar percent={scanProgress} label="Scan progress" />
        </div>
      )}

      {!scanning && results.length > 0 && (
        <div className="grid grid-cols-2 gap-4 md:grid-cols-3 xl:grid-cols-6">
          <Counter label="Passed" value={counts.pass} tone="text-kesta-success" />
          <Counter label="Warnings" value={counts.warning} tone="text-kesta-warning" />
          <Counter label="Failed" value={counts.fail} tone="text-kesta-error" />
          <Counter label="Info" value={counts.info} tone="text-kesta-info" />
          <Counter label="Checklist" value={counts.checklist} tone="text-kesta-text-dim" />
          <div className="kesta-card-sm flex flex-col justify-center text-center" data-testid="health-score">
            {health?.ok ? (
              <>
                <p className="flex items-center justify-center gap-2 font-mono text-display-sm font-bold tabular-nums">
                  <Gauge className="h-5 w-5 text-kesta-accent" aria-hidden />
                  {health.value.score}
                </p>
                <p className="text-xs text-kesta-text-muted" title={health.value.summary}>
                  Health score: {health.value.summary}
                </p>
              </>
            ) : (
              <p className="text-xs text-kesta-text-muted">
                Health score not available{health && !health.ok ? `: ${health.error}` : ''}
              </p>
            )}
          </div>
        </div>
      )}

      <div className="flex flex-wrap gap-2" role="group" aria-label="Filter by status">
        {filters.map((f) => (
          <button
            key={f.id}
            type="button"
            className={clsx(filterStatus === f.id ? 'kesta-btn-primary' : 'kesta-btn-secondary', 'kesta-btn-sm')}
            aria-pressed={filterStatus === f.id}
            onClick={() => setFilterStatus(f.id)}
          >
            {f.label}
            {filterStatus !== 'all' && ` (${countOf(f.id)})`}
          </button>
        ))}
      </div>

      {shown.length === 0 && !scanning ? (
        results.length === 0 ? (
          <EmptyState
            icon={Search}
            title="No Scan Results"
            description="Run a scan to analyze your system."
            action={
              <button type="button" className="kesta-btn-primary" disabled={busy} onClick={() => void runScan()}>
                Run First Scan
              </button>
            }
          />
        ) : (
          <EmptyState icon={Search} title="No Matches" description="Try a different filter." />
        )
      ) : (
        <div className="space-y-6">
          {sections.map((section) => {
            const inSection = shown.filter((r) => r.kind === section.kind);
            if (inSection.length === 0) return null;
            return (
              <section key={section.kind} aria-label={section.title} data-testid={`section-${section.kind}`}>
                <h2 className="mb-2 flex flex-wrap items-baseline gap-x-3 text-heading-sm font-semibold">
                  {section.title}
                  <span className="text-xs font-normal text-kesta-text-muted">{section.line}</span>
                </h2>
                <ul className="space-y-2" aria-label={section.title === 'Checks' ? 'Scan results' : section.title}>
                  {inSection.map(renderRow)}
                </ul>
              </section>
            );
          })}
        </div>
      )}

      {!scanning && lastScan && (
        <div className="flex flex-wrap justify-between gap-2 text-xs text-kesta-text-muted" data-testid="scan-footer">
          <span>Last scan: {lastScan.toLocaleString()}</span>
          <span>
            {totals.read} {totals.read === 1 ? 'check' : 'checks'} read from this PC, {totals.byHand} to check by hand
          </span>
        </div>
      )}

      {asking && <FixDialog finding={asking.row.name} tweaks={asking.tweaks} onAnswer={asking.answer} />}
    </div>
  );
}
