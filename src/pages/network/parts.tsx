import clsx from 'clsx';
import type { NetworkInfo } from '../../api/types';
import TweakRow from '../../features/tweaks/TweakRow';
import type { Catalogue } from '../../features/tweaks/tweakRules';
import type { NetworkTweak } from '../NetworkOptimiser.data';

// A row holding a TweakSwitch: its mark, its text, then the switch.
export const TWEAK_ROW_GRID = 'grid grid-cols-[auto_minmax(0,1fr)_auto] items-center';

// The switch of a network tweak, as the last cell of its row's grid (see
// TWEAK_ROW_GRID): the switches of a list line up, the reason a switch is
// off goes under the row's text.
export function TweakSwitch({ tweak, catalogue }: { tweak: NetworkTweak; catalogue: Catalogue }) {
  return (
    <TweakRow
      bare
      place="cell"
      hideRead
      variant="switch"
      entry={tweak}
      catalogue={catalogue}
      titles={{ applied: 'Network Tweak Changed', restored: 'Network Tweak Changed' }}
      appliedText={(e) => `${e.name} enabled`}
      restoredText={(e) => `${e.name} disabled`}
    />
  );
}

export function Stat({ label, value, mono, testId }: { label: string; value: string; mono?: boolean; testId?: string }) {
  return (
    <div className="kesta-stat-card min-w-0">
      <p className="text-body-sm text-kesta-text-muted">{label}</p>
      <p className={clsx('mt-2 truncate text-heading-lg font-bold', mono && 'font-mono')} data-testid={testId} title={value}>
        {value}
      </p>
    </div>
  );
}

export function CurrentDnsCard({ network }: { network: NetworkInfo | null }) {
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
            <li key={`${server}-${i}`} className="flex min-w-0 items-center justify-between gap-2">
              <span className="min-w-0 truncate font-mono text-body-sm" title={server}>
                {server}
              </span>
              {i === 0 && <span className="kesta-badge-success">Primary</span>}
              {i === 1 && <span className="kesta-badge-info">Secondary</span>}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
