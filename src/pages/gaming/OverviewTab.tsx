import { motion } from 'framer-motion';
import { RotateCcw, Settings, Zap } from 'lucide-react';
import CatalogueFailure from '../../features/tweaks/CatalogueFailure';
import TweakRow from '../../features/tweaks/TweakRow';
import { withCatalogueFacts, type Catalogue } from '../../features/tweaks/tweakRules';
import Switch from '../../components/ui/Switch';
import {
  EXPECTED_IMPACT,
  GAME_MODE_TWEAK,
  OVERVIEW_FEATURES,
  QUICK_ACTIONS_UNAVAILABLE,
  type OverviewFeature,
} from '../GamingOptimisation.data';

// A card's control sits last, under its lines, so that the switches of a
// row of cards (which share one height) line up along the bottom.
const CONTROL_BLOCK = 'space-y-1';

export default function OverviewTab({ catalogue, read, failed }: { catalogue: Catalogue; read: boolean; failed: boolean }) {
  return (
    <div className="space-y-6">
      <div className="kesta-grid-3">
        {OVERVIEW_FEATURES.map((own) => withCatalogueFacts({ ...own, name: own.title }, catalogue)).map((feature, i) => (
          <motion.div
            key={feature.id}
            className="kesta-card flex flex-col gap-3"
            initial={{ opacity: 0, y: 10 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: i * 0.1 }}
            data-testid={`feature-${feature.id}`}
          >
            <div className="flex items-start justify-between gap-2">
              <span className="flex h-12 w-12 items-center justify-center rounded-xl bg-kesta-accent/10">
                <feature.icon className="h-6 w-6 text-kesta-accent" aria-hidden />
              </span>
              {feature.recommended && <span className="kesta-badge-accent">Recommended</span>}
            </div>
            {/* A catalogue feature's texts are the catalogue's, known once it is read. */}
            <h2 className="text-heading-sm font-semibold">{read || feature.id !== GAME_MODE_TWEAK ? feature.name : '…'}</h2>
            <p className="flex-1 text-body-sm text-kesta-text-muted">{read || feature.id !== GAME_MODE_TWEAK ? feature.description : ''}</p>
            {feature.id === GAME_MODE_TWEAK ? (
              <div className={CONTROL_BLOCK} data-testid="game-mode-control">
                {read && failed ? (
                  <CatalogueFailure compact />
                ) : read ? (
                  <TweakRow
                    bare
                    place="foot"
                    variant="switch"
                    catalogue={catalogue}
                    entry={{ id: GAME_MODE_TWEAK }}
                    appliedText={() => 'Enabled Game Mode'}
                    restoredText={() => 'Disabled Game Mode'}
                    titles={{ applied: 'Game Mode', restored: 'Game Mode', applyFailed: 'Game Mode', restoreFailed: 'Game Mode' }}
                  />
                ) : (
                  <span className="text-body-sm text-kesta-text-muted">Detecting...</span>
                )}
              </div>
            ) : (
              <UnavailableControl feature={feature} />
            )}
          </motion.div>
        ))}
      </div>

      <div className="kesta-card">
        <h2 className="text-heading-md font-semibold">Quick Gaming Optimizations</h2>
        <p className="mb-4 text-body-sm text-kesta-text-muted">Apply multiple safe optimizations at once</p>
        <div className="flex flex-wrap gap-2">
          <button type="button" className="kesta-btn-primary" disabled title={QUICK_ACTIONS_UNAVAILABLE}>
            <Zap className="h-4 w-4" aria-hidden />
            Apply All Recommended
          </button>
          <button type="button" className="kesta-btn-secondary" disabled title={QUICK_ACTIONS_UNAVAILABLE}>
            <Settings className="h-4 w-4" aria-hidden />
            Custom Selection
          </button>
          <button type="button" className="kesta-btn-ghost" disabled title={QUICK_ACTIONS_UNAVAILABLE}>
            <RotateCcw className="h-4 w-4" aria-hidden />
            Restore Gaming Defaults
          </button>
        </div>
        <p className="mt-2 text-body-xs text-kesta-text-dim">{QUICK_ACTIONS_UNAVAILABLE}</p>
      </div>

      <div className="kesta-card">
        <h2 className="text-heading-md font-semibold">Expected Performance Impact</h2>
        <p className="mb-4 text-body-sm text-kesta-text-muted">
          Based on typical systems with gaming optimizations applied. Results vary by hardware.
        </p>
        <div className="kesta-grid-4">
          {EXPECTED_IMPACT.map((tile) => (
            <div key={tile.metric} className="rounded-xl border bg-kesta-bg/40 p-4 text-center">
              <p className="text-heading-lg font-bold text-kesta-accent">{tile.improvement}</p>
              <p className="text-body-sm">{tile.metric}</p>
              <p className="text-body-xs text-kesta-text-muted">Confidence: {tile.confidence}</p>
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}

function UnavailableControl({ feature }: { feature: OverviewFeature & { name: string } }) {
  return (
    <div className={CONTROL_BLOCK}>
      <p className="text-body-xs text-kesta-text-dim">{feature.unavailable}</p>
      <div className="flex items-center gap-3">
        <Switch checked={false} onChange={() => undefined} label={feature.name} disabled />
        <span className="text-body-sm text-kesta-text-muted" data-testid={`${feature.id}-state`}>
          Not available
        </span>
      </div>
    </div>
  );
}
