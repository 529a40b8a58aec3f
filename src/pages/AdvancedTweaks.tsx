import clsx from 'clsx';
import { motion } from 'framer-motion';
import { AlertTriangle, CheckCircle, ChevronDown, Grid3x3, Info, Terminal, Wrench } from 'lucide-react';
import { useMemo, useState } from 'react';
import RefreshButton from '../components/kit/RefreshButton';
import CatalogueFailure from '../features/tweaks/CatalogueFailure';
import { isRiskyTweak } from '../features/tweaks/riskQuestion';
import TweakRow from '../features/tweaks/TweakRow';
import { registryChange, tweakFor, withCatalogueFacts, type Catalogue, type RegistryChange } from '../features/tweaks/tweakRules';
import { controlState } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import EmptyState from '../components/ui/EmptyState';
import PageHeader from '../components/ui/PageHeader';
import RiskBadge from '../components/ui/RiskBadge';
import SelectFilter from '../components/ui/SelectFilter';
import Spinner from '../components/ui/Spinner';
import TextFilter, { matchesQuery } from '../components/ui/TextFilter';
import { ADVANCED_TWEAKS, TWEAK_CATEGORIES, WARNING_CARD, type AdvancedRisk, type AdvancedTweak } from './AdvancedTweaks.data';

const CATEGORY_OPTIONS = TWEAK_CATEGORIES.map((c) => ({ value: c.id, label: c.name }));

// An entry as the page shows it: the catalogue's facts for one it holds,
// with the registry change the catalogue makes; the page's own otherwise.
type ShownTweak = Omit<AdvancedTweak, 'registry'> & {
  name: string;
  description: string;
  risk: AdvancedRisk;
  requiresAdmin: boolean;
  requiresRestart: boolean;
  registry?: Omit<RegistryChange, 'windowsDefault'> & { windowsDefault?: string };
};

function shownTweak(tweak: AdvancedTweak, catalogue: Catalogue): ShownTweak {
  const record = tweakFor(catalogue, tweak.id);
  const facts = withCatalogueFacts(tweak, catalogue);
  return {
    ...facts,
    risk: (facts.risk ?? 'low') as AdvancedRisk,
    requiresAdmin: facts.requiresAdmin === true,
    requiresRestart: facts.requiresRestart === true,
    registry: record ? registryChange(record) : tweak.registry,
  };
}

// The entries hidden until asked for are those the risk question guards.
const isRisky = (tweak: ShownTweak) => isRiskyTweak({ risk_rating: tweak.risk });

export default function AdvancedTweaks() {
  // The marks are read from the native side on open and on "Reload Status";
  // an entry the catalogue does not hold is shown as not available.
  const { catalogue, loading, read: firstReadDone, error, reload } = useTweaks();
  const [selectedCategory, setSelectedCategory] = useState('all');
  const [searchQuery, setSearchQuery] = useState('');
  const [showRisky, setShowRisky] = useState(false);
  const [expandedTweak, setExpandedTweak] = useState<string | null>(null);

  const shown = useMemo(
    () =>
      ADVANCED_TWEAKS.map((t) => shownTweak(t, catalogue)).filter(
        (t) =>
          (selectedCategory === 'all' || t.category === selectedCategory) &&
          matchesQuery(searchQuery, t.name, t.description) &&
          (showRisky || !isRisky(t)),
      ),
    [catalogue, selectedCategory, searchQuery, showRisky],
  );

  return (
    <div className="space-y-6">
      <PageHeader
        title="Advanced Tweaks"
        subtitle="Registry and system-level tweaks for experienced users"
        actions={
          <RefreshButton onRefresh={reload} busy={loading} label="Reload Status" />
        }
      />

      <div className="kesta-card flex gap-3 border-kesta-warning/30 bg-kesta-warning/5">
        <AlertTriangle className="h-5 w-5 shrink-0 text-kesta-warning" aria-hidden />
        <div>
          <p className="font-semibold text-kesta-warning">{WARNING_CARD.title}</p>
          <p className="text-body-sm text-kesta-text-muted">{WARNING_CARD.text}</p>
        </div>
      </div>

      <div className="flex flex-wrap items-center gap-3">
        <div className="min-w-[16rem] flex-1">
          <TextFilter value={searchQuery} onChange={setSearchQuery} placeholder="Search tweaks..." label="Search tweaks" />
        </div>
        <SelectFilter
          value={selectedCategory}
          onChange={setSelectedCategory}
          options={CATEGORY_OPTIONS}
          label="Category"
          allLabel="All Categories"
        />
        <label className="flex cursor-pointer items-center gap-2 text-body-sm">
          <input type="checkbox" checked={showRisky} onChange={(e) => setShowRisky(e.target.checked)} className="accent-kesta-accent" />
          Show high risk
        </label>
      </div>

      {!firstReadDone ? (
        <Spinner label="Reading tweak status" />
      ) : error ? (
        <CatalogueFailure />
      ) : shown.length === 0 ? (
        <EmptyState icon={Wrench} title="No Tweaks Found" description="Try adjusting your search, category, or enable high-risk tweaks." />
      ) : (
        <div className="space-y-2">
          {shown.map((tweak, i) => (
            <motion.div key={tweak.id} initial={{ opacity: 0, y: 8 }} animate={{ opacity: 1, y: 0 }} transition={{ delay: i * 0.03 }}>
              <AdvancedTweakCard
                tweak={tweak}
                catalogue={catalogue}
                expanded={expandedTweak === tweak.id}
                onToggle={() => setExpandedTweak((cur) => (cur === tweak.id ? null : tweak.id))}
              />
            </motion.div>
          ))}
        </div>
      )}
    </div>
  );
}

interface CardProps {
  tweak: ShownTweak;
  catalogue: Catalogue;
  expanded: boolean;
  onToggle: () => void;
}

// A high or extreme tweak is applied only after the risk question every
// page asks (TweakRow), with the catalogue's words for the change.
function AdvancedTweakCard({ tweak, catalogue, expanded, onToggle }: CardProps) {
  const kind = controlState(catalogue, tweak.id).kind;
  const applied = kind === 'restore' || kind === 'at-default';
  return (
    <div className="kesta-card-sm" data-testid={`advanced-${tweak.id}`} data-applied={applied}>
      <div className="flex items-center gap-3">
        <button type="button" className="flex min-w-0 flex-1 items-center gap-3 text-left" aria-expanded={expanded} aria-label={`${tweak.name} details`} onClick={onToggle}>
          <span
            className={clsx(
              'flex h-10 w-10 shrink-0 items-center justify-center rounded-xl border',
              applied ? 'border-kesta-success/20 bg-kesta-success/10' : tweak.risk === 'extreme' ? 'border-kesta-error/20 bg-kesta-error/10' : 'bg-kesta-bg',
            )}
          >
            {applied ? <CheckCircle className="h-5 w-5 text-kesta-success" aria-hidden /> : <Wrench className="h-5 w-5 text-kesta-accent" aria-hidden />}
          </span>
          <span className="min-w-0 flex-1">
            <span className="flex flex-wrap items-center gap-2">
              <span className="font-medium">{tweak.name}</span>
              <RiskBadge risk={tweak.risk} />
              {tweak.recommended && <span className="kesta-badge-accent">Recommended</span>}
              {tweak.requiresRestart && <span className="kesta-badge-info">Restart</span>}
              {applied && <span className="kesta-badge-success">Applied</span>}
            </span>
            <span className="mt-0.5 block text-body-sm text-kesta-text-muted">{tweak.description}</span>
          </span>
        </button>
        <TweakRow
          bare
          place="side"
          className="max-w-[14rem] shrink-0"
          compact
          entry={tweak}
          catalogue={catalogue}
          restoreLabel="Restore"
          titles={{ applied: 'Tweak Applied', restored: 'Restored', restoreFailed: 'Restore Failed' }}
          appliedText={(e) => `${e.name} applied${tweak.requiresRestart ? ' — restart required' : ''}`}
          restoredText={(e, windowsDefault) => `${e.name} restored to its ${windowsDefault}`}
        />
        <ChevronDown className={clsx('h-4 w-4 shrink-0 text-kesta-text-muted transition-transform', expanded && 'rotate-180')} aria-hidden />
      </div>
      {expanded && (
        <div className="mt-4 space-y-3 border-t pt-4" data-testid={`advanced-details-${tweak.id}`}>
          <div className="kesta-grid-2">
            <div>
              <p className="text-body-xs text-kesta-text-dim">Performance Impact</p>
              <p className="text-body-sm">{tweak.impact}</p>
            </div>
            <div>
              <p className="text-body-xs text-kesta-text-dim">Requirements</p>
              <p className="text-body-sm" data-testid="requirements">
                {tweak.requiresAdmin ? 'Administrator, ' : ''}
                {tweak.requiresRestart ? 'system restart' : 'no restart'}
              </p>
            </div>
          </div>
          {tweak.registry && (
            <div className="rounded-xl border bg-kesta-bg/40 p-3">
              <p className="mb-1 flex items-center gap-2 text-body-sm font-medium">
                <Grid3x3 className="h-4 w-4" aria-hidden />
                Registry Change
              </p>
              <p className="break-all font-mono text-xs text-kesta-accent">{tweak.registry.path}</p>
              <p className="font-mono text-xs" data-testid="registry-change">
                {tweak.registry.value} ({tweak.registry.type}) → {tweak.registry.data}
                {tweak.registry.windowsDefault !== undefined && `, Windows default ${tweak.registry.windowsDefault}`}
              </p>
            </div>
          )}
          {tweak.command && (
            <div className="rounded-xl border bg-kesta-bg/40 p-3">
              <p className="mb-1 flex items-center gap-2 text-body-sm font-medium">
                <Terminal className="h-4 w-4" aria-hidden />
                Command
              </p>
              <p className="break-all font-mono text-xs text-kesta-accent">{tweak.command}</p>
            </div>
          )}
          {tweak.details && (
            <div className="flex gap-2 rounded-xl border border-kesta-info/30 bg-kesta-info/10 p-3 text-body-sm">
              <Info className="h-4 w-4 shrink-0 text-kesta-info" aria-hidden />
              <p>{tweak.details}</p>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
