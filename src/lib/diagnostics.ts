// Reading the network diagnostics reply (run_network_diagnostics, typed as
// NetworkDiagnostics in api/types.ts) wherever it came from.

// The checks that did not pass, each as "{name} ({details})". A reply that
// claims failure but names no failed check still reads as a failure.
export function failedChecks(reply: unknown): { passed: boolean; failed: string[] } {
  const r = (reply !== null && typeof reply === 'object' ? reply : {}) as Record<string, unknown>;
  const checks = Array.isArray(r.checks) ? r.checks : [];
  const failed = checks
    .filter((c): c is Record<string, unknown> => c !== null && typeof c === 'object' && (c as { passed?: unknown }).passed !== true)
    .map((c) => {
      const name = typeof c.name === 'string' && c.name ? c.name : 'Unnamed check';
      return typeof c.details === 'string' && c.details ? `${name} (${c.details})` : name;
    });
  return { passed: r.passed === true && failed.length === 0, failed };
}
