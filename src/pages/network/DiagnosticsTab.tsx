import { Activity, CheckCircle, XCircle } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { runNetworkDiagnostics } from '../../features/network/networkCommands';
import { useLatestRequest } from '../../api/latestRequest';
import type { NetworkDiagnostics } from '../../api/types';
import { useNotify } from '../../components/kit/notify';
import { useBusy } from '../../components/kit/useBusyIds';
import { connectionChecks } from '../NetworkOptimiser.data';
import { diagnosticsText } from '../NetworkOptimiser.logic';

// One card for the one thing the diagnostics command does. Its reply is
// kept only while the tab is shown; a run's notice still comes after the
// tab was left.
export default function DiagnosticsTab({ runAsked, onRunTaken }: { runAsked: boolean; onRunTaken: () => void }) {
  const notify = useNotify();
  const runs = useLatestRequest();
  const { busy, run } = useBusy();
  const [result, setResult] = useState<NetworkDiagnostics | null>(null);

  const runChecks = useCallback(
    () =>
      run(async () => {
        const request = runs.begin();
        try {
          const report = await runNetworkDiagnostics();
          if (request.isCurrent()) setResult(report);
          notify.success(
            `${connectionChecks.name} Complete`,
            report && typeof report === 'object' && report.passed === false ? 'Some checks failed' : 'All checks passed',
          );
        } catch (err) {
          notify.failed('Failed', err);
        }
      }),
    [run, runs, notify],
  );

  // The header's button asks for a run; each ask runs once.
  useEffect(() => {
    if (!runAsked) return;
    onRunTaken();
    void runChecks();
  }, [runAsked, onRunTaken, runChecks]);

  const checks = result && Array.isArray(result.checks) ? result.checks : null;
  return (
    <section className="kesta-card" aria-label={connectionChecks.name} data-testid="tool-checks">
      <div className="flex flex-wrap items-start gap-4">
        <Activity className="h-6 w-6 shrink-0 text-kesta-accent" aria-hidden />
        <div className="min-w-0 flex-1">
          <h2 className="text-heading-md font-semibold">{connectionChecks.name}</h2>
          <p className="text-body-sm text-kesta-text-muted">{connectionChecks.line}</p>
        </div>
        <button
          type="button"
          className="kesta-btn-primary"
          disabled={busy}
          onClick={() => void runChecks()}
          aria-label={`Run the ${connectionChecks.name}`}
        >
          {busy ? 'Running...' : 'Run'}
        </button>
      </div>
      {result !== null && (
        <div className="mt-4" data-testid="result-checks" aria-label={diagnosticsText(result)}>
          {checks ? (
            <ul className="space-y-2">
              {checks.map((c, i) => (
                <li key={`${String(c?.name)}-${i}`} className="flex min-w-0 items-start gap-3 rounded-lg border bg-kesta-bg/40 p-3">
                  {c?.passed ? (
                    <CheckCircle className="mt-0.5 h-4 w-4 shrink-0 text-kesta-success" aria-label="passed" />
                  ) : (
                    <XCircle className="mt-0.5 h-4 w-4 shrink-0 text-kesta-error" aria-label="failed" />
                  )}
                  <span className="min-w-0">
                    <span className="block font-medium">{String(c?.name ?? '')}</span>
                    <span className="block break-all font-mono text-xs text-kesta-text-muted">{String(c?.details ?? '')}</span>
                  </span>
                </li>
              ))}
            </ul>
          ) : (
            <pre className="max-h-32 overflow-auto whitespace-pre-wrap rounded-lg border bg-kesta-bg p-3 font-mono text-xs">
              {diagnosticsText(result)}
            </pre>
          )}
          <p className="mt-3 text-body-sm font-medium" data-testid="checks-verdict">
            {result.passed ? 'All checks passed' : 'Some checks failed'}
          </p>
        </div>
      )}
    </section>
  );
}
