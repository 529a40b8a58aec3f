import { motion } from 'framer-motion';
import { Link, Network, Wifi } from 'lucide-react';
import type { NetworkInfo } from '../../api/types';
import EmptyState from '../../components/ui/EmptyState';
import Spinner from '../../components/ui/Spinner';

export default function AdaptersTab({ network, loading }: { network: NetworkInfo | null; loading: boolean }) {
  if (!network) {
    if (loading) return <Spinner label="Reading the network adapter" />;
    return (
      <div className="kesta-card">
        <EmptyState icon={Network} title="No adapter reading" description="The network adapter could not be read." />
      </div>
    );
  }
  const connected = network.status === 'Connected';
  const fields: [string, string][] = [
    ['IP Address', network.ip || 'N/A'],
    ['Gateway', network.gateway || 'N/A'],
    ['DNS Servers', Array.isArray(network.dns) && network.dns.length > 0 ? network.dns.join(', ') : 'None'],
    ['Status', network.status || 'Unknown'],
  ];
  return (
    <motion.div className="kesta-card" initial={{ opacity: 0, y: 8 }} animate={{ opacity: 1, y: 0 }} data-testid="adapter">
      <div className="mb-4 flex items-start gap-4">
        <span className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
          {/wi-?fi|wireless|wlan/i.test(network.adapter) ? (
            <Wifi className="h-6 w-6 text-kesta-info" aria-hidden />
          ) : (
            <Link className="h-6 w-6 text-kesta-accent" aria-hidden />
          )}
        </span>
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <h2 className="break-all text-heading-md font-semibold">{network.adapter || 'Unknown adapter'}</h2>
            <span className={connected ? 'kesta-badge-success' : 'kesta-badge-dim'}>{connected ? 'Active' : 'Inactive'}</span>
          </div>
          <p className="text-body-sm text-kesta-text-muted">
            The connection Windows uses now, as read from this PC. Other adapters are not listed.
          </p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        {fields.map(([label, value]) => (
          <div key={label} className="min-w-0">
            <dt className="text-xs text-kesta-text-muted">{label}</dt>
            <dd className="break-all font-mono text-body-sm">{value}</dd>
          </div>
        ))}
      </dl>
    </motion.div>
  );
}
