import { motion } from 'framer-motion';
import { Check, Globe, RotateCcw, X } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/client';
import { useNotify } from '../../components/kit/notify';
import { useBusyIds } from '../../components/kit/useBusyIds';
import Switch from '../../components/ui/Switch';
import { errorText } from '../../lib/bridge';
import { askConfirm } from '../../lib/dialogs';
import { advancedDns, dnsPresets, type DnsPreset } from '../NetworkOptimiser.data';
import { checkDnsEntry } from '../NetworkOptimiser.logic';

interface DnsTabProps {
  isAdmin: boolean;
  servers: readonly string[];
  onServers: (servers: string[]) => void;
  // After the system DNS changed: read it again.
  onChanged: () => Promise<void>;
}

const AUTOMATIC = '\u0000automatic';

export default function DnsTab({ isAdmin, servers, onServers, onChanged }: DnsTabProps) {
  const notify = useNotify();
  const busy = useBusyIds();
  const [customDns, setCustomDns] = useState('');
  const [problem, setProblem] = useState<string | null>(null);

  const add = () => {
    const checked = checkDnsEntry(customDns, servers);
    if (!checked.ok) {
      setProblem(checked.problem);
      return;
    }
    onServers([...servers, checked.address]);
    setCustomDns('');
    setProblem(null);
  };

  const apply = (preset: DnsPreset) =>
    busy.run(preset.name, async () => {
      try {
        await api.changeDns(preset.primary, preset.secondary);
      } catch (err) {
        notify.error('DNS Failed', errorText(err));
        return;
      }
      notify.success('DNS Applied', `${preset.name} DNS servers set as system DNS`);
      await onChanged();
    });

  const restoreAutomatic = () =>
    busy.run(AUTOMATIC, async () => {
      const question =
        'Get the DNS servers from the network again (automatic)?\n\nThe servers set now are dropped from the adapter.';
      if (!(await askConfirm(question))) return;
      try {
        await api.restoreDns();
      } catch (err) {
        notify.error('DNS Failed', errorText(err));
        return;
      }
      notify.success('DNS Restored', 'DNS servers are assigned automatically again');
      await onChanged();
    });

  return (
    <div className="space-y-6">
      <div className="kesta-card min-w-0">
        <div className="mb-4 flex flex-wrap items-start justify-between gap-4">
          <div className="min-w-0 flex-1 basis-64">
            <h2 className="text-heading-md font-semibold">Current DNS Servers</h2>
            <p className="text-xs text-kesta-text-dim">
              What Windows uses now, read again after every change. Entries added here are checked as addresses and
              stay on this page; use a preset to change the system DNS.
            </p>
          </div>
          <button
            type="button"
            className="kesta-btn-secondary kesta-btn-sm shrink-0"
            disabled={!isAdmin || busy.isBusy(AUTOMATIC)}
            onClick={() => void restoreAutomatic()}
          >
            <RotateCcw className="h-4 w-4" aria-hidden />
            {busy.isBusy(AUTOMATIC) ? 'Restoring...' : 'Use Automatic DNS'}
          </button>
        </div>
        <div className="mb-4 flex min-h-8 min-w-0 flex-wrap gap-2" data-testid="dns-list">
          {servers.map((server) => (
            <span
              key={server}
              className="inline-flex min-w-0 max-w-full items-center gap-2 rounded-lg border bg-kesta-bg px-3 py-1 font-mono text-body-sm"
            >
              <span className="min-w-0 truncate" title={server}>
                {server}
              </span>
              <button
                type="button"
                className="shrink-0 text-kesta-text-muted hover:text-kesta-error"
                onClick={() => onServers(servers.filter((s) => s !== server))}
                aria-label={`Remove ${server}`}
              >
                <X className="h-3.5 w-3.5" aria-hidden />
              </button>
            </span>
          ))}
        </div>
        <div className="flex gap-2">
          <input
            className="kesta-input kesta-input-sm min-w-0"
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
        </div>
        {problem !== null && (
          <p id="custom-dns-problem" className="mt-2 text-body-sm text-kesta-error" role="alert">
            {problem}
          </p>
        )}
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
