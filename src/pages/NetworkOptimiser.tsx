import clsx from 'clsx';
import { motion } from 'framer-motion';
import {
  Check,
  CheckCircle,
  Gauge,
  Globe,
  Link,
  Network,
  RefreshCw,
  Settings,
  Wifi,
  X,
  Zap,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { capitalised } from '../lib/format';
import { useNotify } from '../components/kit/notify';
import TweakRow from '../features/tweaks/TweakRow';
import { controlState } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import EmptyState from '../components/ui/EmptyState';
import PageHeader from '../components/ui/PageHeader';
import RiskBadge from '../components/ui/RiskBadge';
import Spinner from '../components/ui/Spinner';
import Switch from '../components/ui/Switch';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { errorText } from '../lib/bridge';
import type { NetworkDiagnostics } from '../api/types';
import type { NetworkInfo } from '../api/types';
import { useAppStore } from '../store/appStore';
import { useQuillbright } from '../store/QuillbrightContext';
import { api } from '../api/client';
import {
  advancedDns,
  diagnosticTools,
  dnsPresets,
  networkTweaks,
  quickProfiles,
  type DiagnosticTool,
  type DnsPreset,
  type NetworkTweak,
} from './NetworkOptimiser.data';

type TabId = 'overview' | 'adapters' | 'tweaks' | 'dns' | 'diagnostics';

const tabs: TabItem<TabId>[] = [
  { id: 'overview', label: 'Overview' },
  { id: 'adapters', label: 'Adapters' },
  { id: 'tweaks', label: 'TCP/IP Tweaks' },
  { id: 'dns', label: 'DNS Settings' },
  { id: 'diagnostics', label: 'Diagnostics' },
];


// The checks' reply as lines of text, one per check and a verdict; a reply
// of another shape is shown as it came.
export function diagnosticsText(report: unknown): string {
  const r = report as Partial<NetworkDiagnostics> | null;
  if (!r || typeof r !== 'object' || !Array.isArray(r.checks)) return JSON.stringify(report, null, 2) ?? String(report);
  const lines = r.checks.map((c) => `${c?.passed ? '✓' : '✗'} ${String(c?.name ?? '')}: ${String(c?.details ?? '')}`);
  lines.push(r.passed ? 'All checks passed' : 'Some checks failed');
  return lines.join('\n');
}


export default function NetworkOptimiser() {
  const { systemInfo, isLoading, refreshSystemInfo } = useQuillbright();
  const isAdmin = useAppStore((s) => s.isAdmin);
  const notify = useNotify();
  const { catalogue, read, reload } = useTweaks();
  const loading = !read;
  // Applied as the catalogue reads it; an entry it lacks never is.
  const isOn = (id: string) => {
    const kind = controlState(catalogue, id).kind;
    return kind === 'restore' || kind === 'at-default';
  };
  const [activeTab, setActiveTab] = useState<TabId>('overview');
  const [rescanning, setRescanning] = useState(false);
  // The page's own list of servers: it starts from what Windows reports
  // and is never sent.
  const [dnsServers, setDnsServers] = useState<string[] | null>(null);
  const network = systemInfo?.network ?? null;

  useEffect(() => {
    if (dnsServers === null && network && Array.isArray(network.dns)) {
      setDnsServers(network.dns.filter((d): d is string => typeof d === 'string'));
    }
  }, [dnsServers, network]);

  // The Diagnostics tab forgets its runs and replies whenever it is left;
  // a reply that comes back to an earlier visit only gives its notice.
  const diagVisit = useRef(0);
  const [running, setRunning] = useState<Record<string, number>>({});
  const [results, setResults] = useState<Record<string, unknown>>({});

  const showTab = (id: TabId) => {
    if (id === activeTab) return;
    diagVisit.current += 1;
    setRunning({});
    setResults({});
    setActiveTab(id);
  };

  const rescan = async () => {
    setRescanning(true);
    try {
      await Promise.all([reload(), refreshSystemInfo()]);
    } finally {
      setRescanning(false);
    }
  };

  const runTool = async (tool: DiagnosticTool) => {
    if (tool.id === 'reset' && !isAdmin) {
      notify.error('Admin Required', 'Network reset requires administrator privileges');
      return;
    }
    const visit = diagVisit.current;
    const mark = (delta: number) => {
      if (visit !== diagVisit.current) return;
      setRunning((r) => ({ ...r, [tool.id]: Math.max(0, (r[tool.id] ?? 0) + delta) }));
    };
    mark(1);
    try {
      const report = await api.runNetworkDiagnostics(tool.id);
      if (visit === diagVisit.current) setResults((r) => ({ ...r, [tool.id]: report }));
      if (tool.id === 'reset') {
        // The command only checks the connection; it resets nothing.
        notify.info('Network Checks Complete', 'Nothing was reset: only the connection checks ran. Results shown below.');
      } else {
        notify.success(`${tool.name} Complete`, 'Results shown below');
      }
    } catch (err) {
      notify.error('Failed', errorText(err));
    } finally {
      mark(-1);
    }
  };

  const runSpeedTest = () => {
    showTab('diagnostics');
    const speed = diagnosticTools.find((t) => t.id === 'speed');
    if (speed) void runTool(speed);
  };

  const switchFor = (tweak: NetworkTweak) => (
    <TweakRow
      bare
      hideRead
      variant="switch"
      entry={tweak}
      catalogue={catalogue}
      titles={{ applied: 'Network Tweak Changed', restored: 'Network Tweak Changed' }}
      appliedText={(e) => `${e.name} enabled`}
      restoredText={(e) => `${e.name} disabled`}
    />
  );

  const busy = rescanning || loading;
  const activeCount = networkTweaks.filter((t) => isOn(t.id)).length;
  // Counted among the entries the catalogue has.
  const availableCount = networkTweaks.filter((t) => controlState(catalogue, t.id).kind !== 'unavailable').length;

  return (
    <div className="space-y-6">
      <PageHeader
        title="Network Optimiser"
        subtitle="TCP tuning, DNS optimization, QoS, and adapter settings"
        actions={
          <>
            <button type="button" className="kesta-btn-secondary" onClick={() => void rescan()} disabled={busy}>
              <RefreshCw className={clsx('h-4 w-4', busy && 'animate-spin')} aria-hidden />
              Rescan
            </button>
            <button type="button" className="kesta-btn-primary" onClick={runSpeedTest}>
              <Gauge className="h-4 w-4" aria-hidden />
              Run Speed Test
            </button>
          </>
        }
      />
      <Tabs tabs={tabs} active={activeTab} onChange={showTab} label="Network sections" />

      {activeTab === 'overview' && (
        <div className="space-y-6">
          <div className="kesta-grid-4">
            <Stat label="Active Adapter" value={network?.adapter || (isLoading ? '…' : 'None')} />
            <Stat label="Connection" value={network?.status || (isLoading ? '…' : 'Unknown')} />
            <Stat label="IP Address" value={network?.ip || (isLoading ? '…' : 'N/A')} mono />
            <Stat label="Tweaks Active" value={loading ? '…' : `${activeCount}/${availableCount}`} testId="tweaks-active" />
          </div>
          <div className="kesta-grid-2">
            <div className="kesta-card">
              <h2 className="mb-1 text-heading-md font-semibold">Quick Optimizations</h2>
              <p className="mb-4 text-xs text-kesta-text-dim">Not available yet: the profiles are listed for reference.</p>
              <div className="space-y-2">
                {quickProfiles.map((p) => (
                  <button
                    key={p.name}
                    type="button"
                    disabled
                    className={clsx('w-full flex-col !items-start', p.outlined ? 'kesta-btn-ghost border' : 'kesta-btn-secondary')}
                  >
                    <span className="flex items-center gap-2">
                      <Zap className="h-4 w-4" aria-hidden />
                      {p.name}
                    </span>
                    <span className="text-xs text-kesta-text-muted">{p.line}</span>
                  </button>
                ))}
              </div>
            </div>
            <div className="space-y-6">
              <CurrentDnsCard network={network} />
              <div className="kesta-card">
                <h2 className="mb-4 text-heading-md font-semibold">Key TCP Tweaks</h2>
                {loading ? (
                  <Spinner label="Reading network tweaks" className="py-6" />
                ) : (
                  <ul className="space-y-2">
                    {networkTweaks
                      .filter((t) => t.category === 'tcp')
                      .slice(0, 5)
                      .map((tweak, i) => (
                        <motion.li
                          key={tweak.id}
                          className="flex items-center gap-3"
                          initial={{ opacity: 0 }}
                          animate={{ opacity: 1 }}
                          transition={{ delay: i * 0.05 }}
                          data-testid={`key-tweak-${tweak.id}`}
                        >
                          <span
                            className={clsx('h-2 w-2 rounded-full', isOn(tweak.id) ? 'bg-kesta-success' : 'bg-kesta-text-dim')}
                            aria-hidden
                          />
                          <span className="flex-1 text-body-sm">{tweak.name}</span>
                          {switchFor(tweak)}
                        </motion.li>
                      ))}
                  </ul>
                )}
              </div>
            </div>
          </div>
        </div>
      )}

      {activeTab === 'adapters' && <AdapterCard network={network} loading={isLoading} />}

      {activeTab === 'tweaks' &&
        (loading ? (
          <Spinner label="Reading network tweaks" />
        ) : (
          <div className="space-y-6">
            {[...new Set(networkTweaks.map((t) => t.category))].sort().map((category) => (
              <section key={category} className="kesta-card" aria-label={capitalised(category)}>
                <h2 className="mb-4 text-heading-md font-semibold">{capitalised(category)}</h2>
                <ul className="space-y-2">
                  {networkTweaks
                    .filter((t) => t.category === category)
                    .map((tweak, i) => (
                      <motion.li
                        key={tweak.id}
                        className="flex items-center gap-4 rounded-xl border bg-kesta-bg/40 p-3"
                        initial={{ opacity: 0 }}
                        animate={{ opacity: 1 }}
                        transition={{ delay: i * 0.05 }}
                        data-testid={`network-tweak-${tweak.id}`}
                      >
                        {isOn(tweak.id) ? (
                          <CheckCircle className="h-5 w-5 shrink-0 text-kesta-success" aria-hidden />
                        ) : (
                          <Settings className="h-5 w-5 shrink-0 text-kesta-text-muted" aria-hidden />
                        )}
                        <div className="min-w-0 flex-1">
                          <div className="flex flex-wrap items-center gap-2">
                            <span className="font-medium">{tweak.name}</span>
                            <RiskBadge risk={tweak.risk} />
                            {tweak.requiresAdmin && <span className="kesta-badge-warning">Admin</span>}
                          </div>
                          <p className="mt-0.5 text-body-sm text-kesta-text-muted">{tweak.description}</p>
                        </div>
                        {switchFor(tweak)}
                      </motion.li>
                    ))}
                </ul>
              </section>
            ))}
          </div>
        ))}

      {activeTab === 'dns' && (
        <DnsTab
          isAdmin={isAdmin}
          servers={dnsServers ?? []}
          onServers={setDnsServers}
          onApplied={() => void refreshSystemInfo()}
        />
      )}

      {activeTab === 'diagnostics' && (
        <div className="space-y-4">
          <p className="text-body-sm text-kesta-text-muted">
            Every tool runs the same three connection checks: a name lookup, a ping of the default gateway and a
            ping of a public resolver.
          </p>
          <div className="kesta-grid-3">
            {diagnosticTools.map((tool, i) => {
              const Icon = tool.icon;
              const mine = (running[tool.id] ?? 0) > 0;
              const other = Object.entries(running).some(([id, n]) => id !== tool.id && n > 0);
              return (
                <motion.div
                  key={tool.id}
                  className="kesta-card flex flex-col"
                  initial={{ opacity: 0, y: 8 }}
                  animate={{ opacity: 1, y: 0 }}
                  transition={{ delay: i * 0.1 }}
                  data-testid={`tool-${tool.id}`}
                >
                  <Icon className="mb-3 h-6 w-6 text-kesta-accent" aria-hidden />
                  <h3 className="text-heading-sm font-semibold">{tool.name}</h3>
                  <p className="mb-4 text-body-sm text-kesta-text-muted">{tool.line}</p>
                  {tool.id === 'reset' && (
                    <p className="-mt-3 mb-4 text-xs text-kesta-text-dim">Runs the connection checks only; nothing is reset.</p>
                  )}
                  <div className="mt-auto">
                    <button
                      type="button"
                      className="kesta-btn-secondary w-full"
                      disabled={other}
                      onClick={() => void runTool(tool)}
                      aria-label={`Run the ${tool.name} tool`}
                    >
                      {mine ? 'Running...' : 'Run'}
                    </button>
                    {results[tool.id] !== undefined && (
                      <pre
                        className="mt-3 max-h-32 overflow-auto whitespace-pre-wrap rounded-lg border bg-kesta-bg p-3 font-mono text-xs"
                        data-testid={`result-${tool.id}`}
                      >
                        {diagnosticsText(results[tool.id])}
                      </pre>
                    )}
                  </div>
                </motion.div>
              );
            })}
          </div>
        </div>
      )}
    </div>
  );
}

function Stat({ label, value, mono, testId }: { label: string; value: string; mono?: boolean; testId?: string }) {
  return (
    <div className="kesta-stat-card">
      <p className="text-body-sm text-kesta-text-muted">{label}</p>
      <p className={clsx('mt-2 truncate text-heading-lg font-bold', mono && 'font-mono')} data-testid={testId} title={value}>
        {value}
      </p>
    </div>
  );
}

function CurrentDnsCard({ network }: { network: NetworkInfo | null }) {
  const servers = Array.isArray(network?.dns) ? network.dns : [];
  return (
    <div className="kesta-card" data-testid="current-dns">
      <h2 className="mb-4 text-heading-md font-semibold">Current DNS</h2>
      {servers.length === 0 ? (
        <p className="text-body-sm text-kesta-text-muted">
          {network ? 'Windows reports no DNS servers.' : 'Not read yet.'}
        </p>
      ) : (
        <ul className="space-y-2">
          {servers.map((server, i) => (
            <li key={`${server}-${i}`} className="flex items-center justify-between gap-2">
              <span className="font-mono text-body-sm">{server}</span>
              {i === 0 && <span className="kesta-badge-success">Primary</span>}
              {i === 1 && <span className="kesta-badge-info">Secondary</span>}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function AdapterCard({ network, loading }: { network: NetworkInfo | null; loading: boolean }) {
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
            <h2 className="text-heading-md font-semibold">{network.adapter || 'Unknown adapter'}</h2>
            <span className={connected ? 'kesta-badge-success' : 'kesta-badge-dim'}>{connected ? 'Active' : 'Inactive'}</span>
          </div>
          <p className="text-body-sm text-kesta-text-muted">
            The connection Windows uses now, as read from this PC. Other adapters are not listed.
          </p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        {fields.map(([label, value]) => (
          <div key={label}>
            <dt className="text-xs text-kesta-text-muted">{label}</dt>
            <dd className="break-words font-mono text-body-sm">{value}</dd>
          </div>
        ))}
      </dl>
    </motion.div>
  );
}

interface DnsTabProps {
  isAdmin: boolean;
  servers: string[];
  onServers: (servers: string[]) => void;
  onApplied: () => void;
}

function DnsTab({ isAdmin, servers, onServers, onApplied }: DnsTabProps) {
  const notify = useNotify();
  const [applying, setApplying] = useState<Set<string>>(() => new Set());
  const [customDns, setCustomDns] = useState('');
  // Replies for an earlier visit of the tab no longer own its buttons.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const add = () => {
    if (customDns === '' || servers.includes(customDns)) return;
    onServers([...servers, customDns]);
    setCustomDns('');
  };

  const mark = (name: string, on: boolean) => {
    if (!mounted.current) return;
    setApplying((prev) => {
      const next = new Set(prev);
      if (on) next.add(name);
      else next.delete(name);
      return next;
    });
  };

  const apply = async (preset: DnsPreset) => {
    mark(preset.name, true);
    try {
      await api.changeDns(preset.primary, preset.secondary);
      notify.success('DNS Applied', `${preset.name} DNS servers set as system DNS`);
      onApplied();
    } catch (err) {
      notify.error('DNS Failed', errorText(err));
    } finally {
      mark(preset.name, false);
    }
  };

  return (
    <div className="space-y-6">
      <div className="kesta-card">
        <h2 className="text-heading-md font-semibold">Current DNS Servers</h2>
        <p className="mb-4 text-xs text-kesta-text-dim">
          Starts from the servers Windows reports. Additions and removals stay on this page and are not sent to
          Windows; use a preset below to change the system DNS.
        </p>
        <div className="mb-4 flex min-h-8 flex-wrap gap-2" data-testid="dns-list">
          {servers.map((server) => (
            <span key={server} className="inline-flex items-center gap-2 rounded-lg border bg-kesta-bg px-3 py-1 font-mono text-body-sm">
              {server}
              <button
                type="button"
                className="text-kesta-text-muted hover:text-kesta-error"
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
            className="kesta-input kesta-input-sm"
            value={customDns}
            placeholder="Add custom DNS (e.g., 1.1.1.1)"
            aria-label="Custom DNS server"
            onChange={(e) => setCustomDns(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') add();
            }}
          />
          <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={add} aria-label="Add DNS server">
            <Check className="h-4 w-4" aria-hidden />
          </button>
        </div>
      </div>

      <div className="kesta-grid-2">
        {dnsPresets.map((preset, i) => {
          const busy = applying.has(preset.name);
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
                disabled={busy || !isAdmin}
                onClick={() => void apply(preset)}
                aria-label={`Apply ${preset.name} DNS`}
              >
                {busy ? 'Applying...' : 'Apply'}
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
