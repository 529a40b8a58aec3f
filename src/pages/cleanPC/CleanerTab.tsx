import { motion } from 'framer-motion';
import { AlertTriangle, CheckCircle, Loader2, Shield, Sparkles } from 'lucide-react';
import type { CleanupResult } from '../../api/types';
import RefreshButton from '../../components/kit/RefreshButton';
import { sizeText } from '../../lib/sizeText';
import { cleanupCategories, safetyLines } from '../../features/cleanup/cleanup.data';
import {
  bytesOf,
  cleanupErrors,
  notMeasuredOf,
  notMeasuredText,
  notRemovedLines,
  text,
} from '../../features/cleanup/cleanup';
import type { CleanPCState } from '../../features/cleanup/useCleanPC';

export default function CleanerTab({ page }: { page: CleanPCState }) {
  const { estimates } = page;
  return (
    <div className="space-y-6">
      <section className="kesta-card" aria-label="System Cleaner">
        <div className="mb-4 flex flex-wrap items-start justify-between gap-4">
          <div>
            <h2 className="text-heading-md font-semibold">System Cleaner</h2>
            <p className="text-body-sm text-kesta-text-muted">
              Select categories to clean. Only temporary and cache locations are touched; cleaned files cannot be
              restored.
            </p>
          </div>
          <div className="flex flex-wrap items-center gap-4">
            <RefreshButton onRefresh={page.refreshEstimates} busy={estimates.state === 'calculating'} />
            <span className="text-body-sm text-kesta-text-muted">
              Selected:{' '}
              <span className="font-mono text-kesta-text" data-testid="selected-size">
                {sizeText(page.selectedBytes)}
              </span>
            </span>
            <button
              type="button"
              className="kesta-btn-primary"
              disabled={!page.canClean}
              aria-busy={page.cleaning || page.checking || undefined}
              onClick={() => void page.clean()}
            >
              {page.cleaning || page.checking ? (
                <>
                  <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
                  {page.cleaning ? 'Cleaning...' : 'Checking sizes...'}
                </>
              ) : (
                <>
                  <Sparkles className="h-4 w-4" aria-hidden />
                  Clean Selected
                </>
              )}
            </button>
          </div>
        </div>
        <ul className="space-y-2">
          {cleanupCategories.map((category, i) => {
            const Icon = category.icon;
            const size =
              estimates.state === 'calculating'
                ? 'Calculating...'
                : estimates.state === 'failed'
                  ? 'N/A'
                  : sizeText(bytesOf(estimates.sizes, category.id));
            const notMeasured = estimates.state === 'ready' ? notMeasuredOf(estimates.sizes, category.id) : [];
            return (
              <motion.li
                key={category.id}
                initial={{ opacity: 0 }}
                animate={{ opacity: 1 }}
                transition={{ delay: i * 0.05 }}
              >
                <label className="flex cursor-pointer items-center gap-4 rounded-xl border bg-kesta-bg/40 p-3 hover:bg-kesta-panel-hover">
                  <input
                    type="checkbox"
                    className="h-4 w-4 accent-kesta-accent"
                    checked={page.selected[category.id] === true}
                    onChange={(e) => page.setTicked(category.id, e.target.checked)}
                  />
                  <Icon className="h-5 w-5 shrink-0 text-kesta-accent" aria-hidden />
                  <span className="min-w-0 flex-1">
                    <span className="block font-medium">{category.name}</span>
                    <span className="block text-body-sm text-kesta-text-muted">{category.description}</span>
                    {notMeasured.map((n) => (
                      <span
                        key={`${n.folder}-${n.reason}`}
                        className="mt-1 flex gap-1.5 text-body-sm text-kesta-warning"
                        data-testid={`not-measured-${category.id}`}
                      >
                        <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
                        {notMeasuredText(n)}
                      </span>
                    ))}
                  </span>
                  <span className="font-mono text-body-sm text-kesta-success" data-testid={`estimate-${category.id}`}>
                    {size}
                  </span>
                  <CheckCircle className="h-4 w-4 text-kesta-success" aria-hidden />
                </label>
              </motion.li>
            );
          })}
        </ul>
      </section>

      {page.cleanupResult && <CleanupSummary result={page.cleanupResult} />}

      <div className="flex gap-3 rounded-xl border border-kesta-info/30 bg-kesta-info/10 p-4" role="note">
        <Shield className="mt-0.5 h-5 w-5 shrink-0 text-kesta-info" aria-hidden />
        <div>
          <p className="font-semibold">Safety First</p>
          <ul className="mt-1 space-y-0.5 text-body-sm text-kesta-text-muted">
            {safetyLines.map((line) => (
              <li key={line}>• {line}</li>
            ))}
          </ul>
        </div>
      </div>
    </div>
  );
}

const filesText = (n: number) => `${n} ${n === 1 ? 'file' : 'files'}`;

function CleanupSummary({ result }: { result: CleanupResult }) {
  const items = Array.isArray(result.cleanedItems) ? result.cleanedItems : [];
  const errors = cleanupErrors(result);
  const stayed = notRemovedLines(result);
  return (
    <section className="kesta-card" aria-label="Last cleanup" data-testid="cleanup-summary">
      <h2 className="mb-3 text-heading-md font-semibold">Last Cleanup</h2>
      <ul className="space-y-1 text-body-sm">
        {items.map((item, i) => (
          <li key={`${text(item?.category)}-${i}`} className="flex justify-between gap-4" data-testid="cleaned-item">
            <span>{text(item?.category)}</span>
            <span className="font-mono text-kesta-text-muted">
              {filesText(Number(item?.count) || 0)}, {sizeText(item?.size)}
            </span>
          </li>
        ))}
      </ul>
      <WarningLines lines={stayed} testId="cleanup-not-removed" />
      <WarningLines lines={errors} testId="cleanup-errors" />
    </section>
  );
}

function WarningLines({ lines, testId }: { lines: string[]; testId: string }) {
  if (lines.length === 0) return null;
  return (
    <ul className="mt-3 space-y-1 text-body-sm text-kesta-warning" data-testid={testId}>
      {lines.map((line, i) => (
        <li key={i} className="flex gap-2">
          <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
          {line}
        </li>
      ))}
    </ul>
  );
}
