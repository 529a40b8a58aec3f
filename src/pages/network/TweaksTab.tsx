import clsx from 'clsx';
import { motion } from 'framer-motion';
import { CheckCircle, Settings } from 'lucide-react';
import RiskBadge from '../../components/ui/RiskBadge';
import Spinner from '../../components/ui/Spinner';
import { capitalised } from '../../lib/format';
import { networkTweaks } from '../NetworkOptimiser.data';
import { withCatalogueFacts, type Catalogue } from '../../features/tweaks/tweakRules';
import { TWEAK_ROW_GRID, TweakSwitch } from './parts';

const categories = [...new Set(networkTweaks.map((t) => t.category))].sort();

export default function TweaksTab({ loading, catalogue, isOn }: { loading: boolean; catalogue: Catalogue; isOn: (id: string) => boolean }) {
  if (loading) return <Spinner label="Reading network tweaks" />;
  return (
    <div className="space-y-6">
      {categories.map((category) => (
        <section key={category} className="kesta-card" aria-label={capitalised(category)}>
          <h2 className="mb-4 text-heading-md font-semibold">{capitalised(category)}</h2>
          <ul className="space-y-2">
            {networkTweaks
              .filter((t) => t.category === category)
              .map((t) => withCatalogueFacts(t, catalogue))
              .map((tweak, i) => (
                <motion.li
                  key={tweak.id}
                  className={clsx(TWEAK_ROW_GRID, 'gap-x-4 gap-y-1 rounded-xl border bg-kesta-bg/40 p-3')}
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
                      {tweak.risk && <RiskBadge risk={tweak.risk} />}
                      {tweak.requiresAdmin && <span className="kesta-badge-warning">Admin</span>}
                      {tweak.requiresRestart && <span className="kesta-badge-info">Restart</span>}
                    </div>
                    <p className="mt-0.5 text-body-sm text-kesta-text-muted">{tweak.description}</p>
                  </div>
                  <TweakSwitch tweak={tweak} catalogue={catalogue} />
                </motion.li>
              ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
