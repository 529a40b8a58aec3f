import { motion } from 'framer-motion';
import { Check, Globe, RotateCcw, X } from 'lucide-react';
import { useState } from 'react';
import { changeDns, restoreDns } from '../../features/network/networkCommands';
import { useNotify } from '../../components/kit/notify';
import { useBusyIds } from '../../components/kit/useBusyIds';
import Switch from '../../components/ui/Switch';
import { askConfirm } from '../../lib/dialogs';
import { advancedDns, dnsPresets, type DnsPreset } from '../NetworkOptimiser.data';
import { checkServerToSet } from '../NetworkOptimiser.logic';

interface DnsTabProps {
  isAdmin: boolean;
  // What Windows reports it uses now.
  servers: readonly string[];
  // After the system DNS changed: read it again.
  onChanged: () => Promise<void>;
}

const AUTOMATIC = '\u0000automatic';
const SET_SERVERS = '\u0000set';
const NEEDS_ADMIN_DNS = 'Changing the DNS servers needs administrator rights: restart Quillbright as administrator.';

export default function DnsTab({ isAdmin, servers, onChanged }: DnsTabProps) {
  const notify = useNotify();
  const busy = useBusyIds();
  const [customDns, setCustomDns] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  // Servers to set, primary first. Kept apart from what Windows uses: they
  // change nothing until "Apply DNS Servers" sends them.
  const [pending, setPending] = useState<string[]>([]);

  const add = () => {
    const checked = checkServerToSet(customDns, pending);
    if (!checked.ok) {
      setProblem(checked.problem);
      return;
    }
    setPending([...pending, checked.address]);
    setCustomDns('');
    setProblem(null);
  };

  const setSystemDns = (key: string, primary: string, secondary: string | undefined, what: string, after?: () => void) =>
    busy.run(key, async () => {
      try {
        await changeDns(primary, secondary);
      } catch (err) {
        notify.failed('DNS Failed', err);
        return;
      }
      after?.();
      notify.success('DNS Applied', `${what} set as system DNS`);
      await onChanged();
    });

  const apply = (preset: DnsPreset) => setSystemDns(preset.name, preset.primary, preset.secondary, `${preset.name} DNS servers`);

  const applyPending = () =>
    setSystemDns(SET_SERVERS, pending[0], pending[1], pending.join(' and '), () => setPending([]));

  const restoreAutomatic = () =>
    busy.run(AUTOMATIC, async () => {
      const question =
        'Get the DNS servers from the network again (automatic)?\n\nThe servers set now are dropped from the adapter.';
      if (!(await askConfirm(question))) return;
      try {
        await restoreDns();
      } catch (err) {
        notify.failed('DNS Failed', err);
        return;
      }
      notify.success('DNS Restored', 'DNS servers are assigned automatically again');
      await onChanged();
    });

  const applyWhy = !isAdmin ? NEEDS_ADMIN_DNS : pending.length === 0 ? 'Add a server to set first.' : null;

  return (
    <div className="space-y-6">
      <div className="kesta-card min-w-0">
        <div className="mb-4 flex flex-wrap items-start justify-between gap-4">
          <div className="min-w-0 flex-1 basis-64">
            <h2 className="text-heading-md font-semibold">Current DNS Servers</h2>
            <p className="text-xs text-kesta-text-dim">What Windows reports it uses, read again after every change.</p>
          </div>
          <button
            type="button"
            className="kesta-btn-secondary kesta-btn-sm shrink-0"
            disabled={!isAdmin || busy.isBusy(AUTOMATIC)}
            title={!isAdmin ? NEEDS_ADMIN_DNS : undefined}
            onClick={() => void restoreAutomatic()}
          >
            <RotateCcw className="h-4 w-4" aria-hidden />
            {busy.isBusy(AUTOMATIC) ? 'Restoring...' : 'Use Automatic DNS'}
          </button>
        </div>
        <div className="mb-4 flex min-h-8 min-w-0 flex-wrap gap-2" data-testid="dns-list">
          {servers.length === 0 && <span className="text-body-sm text-kesta-text-muted">Windows reports no DNS servers.</span>}
          {servers.map((server) => (
            <span
              key={server}
              className="inline-flex min-w-0 max-w-full items-center rounded-lg border bg-kesta-bg px-3 py-1 font-mono text-body-sm"
            >
              <span className="min-w-0 truncate" title={server}>
                {server}
              </span>
            </span>
          ))}
        </div>

        <h3 className="text-heading-sm font-semibold">Set DNS Servers</h3>
        <p className="mb-2 text-xs text-kesta-text-dim">
          Up to two IPv4 servers, primary first. Nothing changes until you press Apply DNS Servers.
        </p>
        <div className="mb-2 flex min-h-8 min-w-0 flex-wrap items-center gap-2">
          {pending.length === 0 && <span className="text-body-sm text-kesta-text-muted">No servers to set yet.</span>}
          <span className="contents" data-testid="dns-pending">
          {pending.map((server, i) => (
            <span
              key={server}
              className="inline-flex min-w-0 max-w-full items-center gap-2 rounded-lg border border-dashed bg-kesta-bg px-3 py-1 font-mono text-body-sm"
            >
              <span className="text-kesta-text-dim">{i === 0 ? 'Primary' : 'Secondary'}</span>
              <span className="min-w-0 truncate" title={server}>
                {server}
              </span>
              <button
                type="button"
                className="shrink-0 text-kesta-text-muted hover:text-kesta-error"
                onClick={() => setPending(pending.filter((s) => s !== server))}
                aria-label={`Remove ${server}`}
              >
                <X className="h-3.5 w-3.5" aria-hidden />
              </button>
            </span>
          ))}
          </span>
        </div>
        <div className="flex flex-wrap gap-2">
          <input
            className="kesta-input kesta-input-sm min-w-0 flex-1 basis-48"
            value={customDns}
            placeholder="Add custom DNS (e.g., 1.1.1.1)"
            aria-label="Custom DNS server"
            aria-invalid={problem !== null}
            aria-describedby={problem !== null ? 'custom-dns-problem' : undefined}
            onChange={(e) => {
              setCustomDns(e.target.value);
              setProblem(null);
            }}
            onKeyDown={(e) => {
              if (e.key === 'Enter') add();
            }}
          />
          <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={add} aria-label="Add DNS server">
            <Check className="h-4 w-4" aria-hidden />
          </button>
          <button
            type="button"
            className="kesta-btn-primary kesta-btn-sm"
            disabled={applyWhy !== null || busy.isBusy(SET_SERVERS)}
            aria-busy={busy.isBusy(SET_SERVERS) || undefined}
            title={applyWhy ?? undefined}
            onClick={() => void applyPending()}
          >
            {busy.isBusy(SET_SERVERS) ? 'Applying...' : 'Apply DNS Servers'}
          </button>
        </div>
        {problem !== null && (
          <p id="custom-dns-problem" className="mt-2 text-body-sm text-kesta-error" role="alert">
            {problem}
          </p>
        )}
        {!isAdmin && <p className="mt-2 text-body-sm text-kesta-warning">{NEEDS_ADMIN_DNS}</p>}
      </div>

      <div className="kesta-grid-2">
        {dnsPresets.map((preset, i) => {
          const applying = busy.isBusy(preset.name);
          return (
            <motion.div
              key={preset.name}
              className="kesta-card"
              initial={{ opacity: 0, y: 8 }}
              animate={{ opacity: 1, y: 0 }}
              transition={{ delay: i * 0.1 }}
              data-testid={`preset-${preset.name}`}
            >
              <div className="mb-3 flex items-center gap-3">
                <Globe className="h-5 w-5 text-kesta-accent" aria-hidden />
                <div>
                  <h3 className="text-heading-sm font-semibold">{preset.name}</h3>
                  <p className="text-xs text-kesta-text-muted">{preset.line}</p>
                </div>
              </div>
              <p className="mb-4 font-mono text-body-sm">
                {preset.primary} / {preset.secondary}
              </p>
              <button
                type="button"
                className="kesta-btn-primary w-full"
                disabled={applying || !isAdmin}
                onClick={() => void apply(preset)}
                aria-label={`Apply ${preset.name} DNS`}
              >
                {applying ? 'Applying...' : 'Apply'}
              </button>
            </motion.div>
          );
        })}
      </div>

      <div className="kesta-card">
        <h2 className="text-heading-md font-semibold">Advanced DNS</h2>
        <p className="mb-4 text-xs text-kesta-text-dim">Not available yet: these settings cannot be changed from here.</p>
        <ul className="space-y-3">
          {advancedDns.map((item) => (
            <li key={item.name} className="flex items-center justify-between gap-4">
              <div>
                <p className="font-medium">{item.name}</p>
                <p className="text-body-sm text-kesta-text-muted">{item.line}</p>
              </div>
              <Switch checked={false} onChange={() => undefined} label={item.name} disabled />
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}
