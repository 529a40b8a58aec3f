import clsx from 'clsx';
import { motion } from 'framer-motion';
import { Zap } from 'lucide-react';
import type { NetworkInfo } from '../../api/types';
import CatalogueFailure from '../../features/tweaks/CatalogueFailure';
import Spinner from '../../components/ui/Spinner';
import { networkTweaks, quickProfiles } from '../NetworkOptimiser.data';
import { withCatalogueFacts, type Catalogue } from '../../features/tweaks/tweakRules';
import LongName from '../../components/kit/LongName';
import { CurrentDnsCard, Stat, TWEAK_ROW_GRID, TweakSwitch } from './parts';

interface OverviewTabProps {
  network: NetworkInfo | null;
  snapshotLoading: boolean;
  tweaksLoading: boolean;
  // The catalogue read failed: the tweak list says so instead.
  tweaksFailed: boolean;
  catalogue: Catalogue;
  isOn: (id: string) => boolean;
  tweaksActive: string;
}

export default function OverviewTab({ network, snapshotLoading, tweaksLoading, tweaksFailed, catalogue, isOn, tweaksActive }: OverviewTabProps) {
  const pending = (fallback: string) => (snapshotLoading ? '…' : fallback);
  return (
    <div className="space-y-6">
      {/* Four across only where each card holds an address whole. */}
      <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
        <Stat label="Active Adapter" value={network?.adapter || pending('None')} />
        <Stat label="Connection" value={network?.status || pending('Unknown')} />
        <Stat label="IP Address" value={network?.ip || pending('N/A')} mono />
        <Stat label="Tweaks Active" value={tweaksActive} testId="tweaks-active" />
      </div>
      {/* Side by side only where a tweak's name, its state and its switch fit
          on one line. */}
      <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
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
        <div className="min-w-0 space-y-6">
          <CurrentDnsCard network={network} />
          <div className="kesta-card">
            <h2 className="mb-4 text-heading-md font-semibold">Key TCP Tweaks</h2>
            {tweaksLoading ? (
              <Spinner label="Reading network tweaks" className="py-6" />
            ) : tweaksFailed ? (
              <CatalogueFailure compact />
            ) : (
              <ul className="space-y-2">
                {networkTweaks
                  .filter((t) => t.category === 'tcp')
                  .slice(0, 5)
                  .map((t) => withCatalogueFacts(t, catalogue))
                  .map((tweak, i) => (
                    <motion.li
                      key={tweak.id}
                      className={clsx(TWEAK_ROW_GRID, 'gap-x-3 gap-y-1')}
                      initial={{ opacity: 0 }}
                      animate={{ opacity: 1 }}
                      transition={{ delay: i * 0.05 }}
                      data-testid={`key-tweak-${tweak.id}`}
                    >
                      <span
                        className={clsx('h-2 w-2 shrink-0 rounded-full', isOn(tweak.id) ? 'bg-kesta-success' : 'bg-kesta-text-dim')}
                        aria-hidden
                      />
                      <LongName text={tweak.name} lines={1} className="text-body-sm" testId="key-tweak-name" />
                      <TweakSwitch tweak={tweak} catalogue={catalogue} />
                    </motion.li>
                  ))}
              </ul>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
