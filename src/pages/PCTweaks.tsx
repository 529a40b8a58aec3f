import clsx from 'clsx';
import { AnimatePresence, motion } from 'framer-motion';
import {
  AlertTriangle,
  CheckCircle,
  ChevronRight,
  Filter,
  Info,
  Search,
  TrendingUp,
  type LucideIcon,
} from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { capitalised, counted, readableId } from '../lib/format';
import RefreshButton from '../components/kit/RefreshButton';
import { useBusyIds } from '../components/kit/useBusyIds';
import EmptyState from '../components/ui/EmptyState';
import PageHeader from '../components/ui/PageHeader';
import SelectFilter from '../components/ui/SelectFilter';
import Spinner from '../components/ui/Spinner';
import TextFilter, { matchesQuery } from '../components/ui/TextFilter';
import type { TweakRecord } from '../api/types';
import LongName from '../components/kit/LongName';
import CatalogueFailure from '../features/tweaks/CatalogueFailure';
import TweakRow, { type TweakRowProps } from '../features/tweaks/TweakRow';
import type { Catalogue } from '../features/tweaks/tweakRules';
import { useTweakCategories } from '../features/tweaks/useTweakCategories';
import { useTweaks } from '../features/tweaks/useTweaks';
import { useAppStore } from '../store/appStore';
import { TEXTS, categoryIcons, fallbackCategoryIcon, riskStyles, unknownRisk } from './PCTweaks.data';

interface TweakGroup {
  categoryId: string;
  tweaks: TweakRecord[];
}

// Groups follow the order of their first tweak in the received list; each
// keeps its tweaks in list order.
function groupTweaks(tweaks: readonly TweakRecord[]): TweakGroup[] {
  const groups: TweakGroup[] = [];
  const byId = new Map<string, TweakGroup>();
  for (const tweak of tweaks) {
    let group = byId.get(tweak.category_id);
    if (!group) {
      group = { categoryId: tweak.category_id, tweaks: [] };
      byId.set(tweak.category_id, group);
      groups.push(group);
    }
    group.tweaks.push(tweak);
  }
  return groups;
}


export default function PCTweaks() {
  const isAdmin = useAppStore((s) => s.isAdmin);
  const { isBusy, run } = useBusyIds();
  const { catalogue, read: tweaksRead, error, reload } = useTweaks();
  const { categories, read: categoriesRead, reload: loadCategories } = useTweakCategories();
  const firstLoadDone = tweaksRead && categoriesRead;
  const tweaks = useMemo(() => [...catalogue.values()], [catalogue]);

  const [selectedCategory, setSelectedCategory] = useState('all');
  const [searchQuery, setSearchQuery] = useState('');
  const [expandedTweak, setExpandedTweak] = useState<string | null>(null);

  const load = () => Promise.all([reload(), loadCategories()]);

  const guardFor = (id: string) => ({ busy: isBusy(id), run: (work: () => Promise<void>) => run(id, work) });

  const groups = useMemo(
    () =>
      groupTweaks(
        tweaks.filter(
          (t) =>
            (selectedCategory === 'all' || t.category_id === selectedCategory) &&
            matchesQuery(searchQuery, t.name, t.description),
        ),
      ),
    [tweaks, selectedCategory, searchQuery],
  );
  const categoryById = useMemo(() => new Map(categories.map((c) => [c.id, c])), [categories]);
  const categoryOptions = useMemo(() => categories.map((c) => ({ value: c.id, label: c.name })), [categories]);

  return (
    <div className="space-y-6">
      <PageHeader
        title="PC Tweaks"
        subtitle="Safe, verified Windows optimizations with one-click rollback"
        actions={
          <>
            {!isAdmin && (
              <span className="kesta-badge-warning gap-1" data-testid="limited-badge">
                <AlertTriangle className="h-3 w-3" aria-hidden />
                Limited (not admin)
              </span>
            )}
            <RefreshButton onRefresh={load} />
          </>
        }
      />

      <div className="flex flex-wrap items-center gap-3">
        <div className="min-w-[16rem] flex-1">
          <TextFilter value={searchQuery} onChange={setSearchQuery} placeholder="Search tweaks..." label="Search tweaks" />
        </div>
        <div className="flex items-center gap-2">
          <Filter className="h-4 w-4 text-kesta-text-muted" aria-hidden />
          <SelectFilter
            value={selectedCategory}
            onChange={setSelectedCategory}
            options={categoryOptions}
            label="Category"
            allLabel="All Categories"
          />
        </div>
      </div>

      {!firstLoadDone ? (
        <Spinner label="Reading tweaks" />
      ) : error ? (
        <CatalogueFailure onRetry={load} />
      ) : groups.length === 0 ? (
        <EmptyState
          icon={Search}
          title="No tweaks found"
          description={searchQuery !== '' ? TEXTS.noMatch : TEXTS.emptyCategory}
        />
      ) : (
        <div className="space-y-8">
          {groups.map((group) => {
            const category = categoryById.get(group.categoryId);
            const Icon = categoryIcons[group.categoryId] ?? fallbackCategoryIcon;
            return (
              <motion.section
                key={group.categoryId}
                initial={{ opacity: 0, y: 20 }}
                animate={{ opacity: 1, y: 0 }}
                transition={{ duration: 0.3 }}
                aria-label={category?.name ?? readableId(group.categoryId)}
                data-testid={`group-${group.categoryId}`}
                className="space-y-3"
              >
                <div className="flex items-center gap-3">
                  <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
                    <Icon className="h-5 w-5 text-kesta-accent" aria-hidden />
                  </span>
                  <div className="min-w-0 flex-1">
                    {/* The catalogue lists no category for its mouse and keyboard
                        tweaks ("input"): their id is shown in words. */}
                    <h2 className="text-heading-md font-semibold">{category?.name ?? readableId(group.categoryId)}</h2>
                    {category && (
                      <p className="text-body-sm text-kesta-text-muted" data-testid="category-description">
                        {category.description}
                      </p>
                    )}
                  </div>
                  <span className="kesta-badge-accent">{counted(group.tweaks.length, 'tweak')}</span>
                </div>
                <ul className="space-y-2">
                  {group.tweaks.map((tweak) => (
                    <TweakCard
                      key={tweak.id}
                      tweak={tweak}
                      catalogue={catalogue}
                      expanded={expandedTweak === tweak.id}
                      guard={guardFor(tweak.id)}
                      onToggle={() => setExpandedTweak((cur) => (cur === tweak.id ? null : tweak.id))}
                    />
                  ))}
                </ul>
              </motion.section>
            );
          })}
        </div>
      )}
    </div>
  );
}

interface TweakCardProps {
  tweak: TweakRecord;
  catalogue: Catalogue;
  expanded: boolean;
  guard: NonNullable<TweakRowProps['guard']>;
  onToggle: () => void;
}

const ROW_TEXTS: Partial<TweakRowProps> = {
  titles: { applied: 'Tweak Applied', restored: 'Tweak Restored', applyFailed: 'Failed to Apply', restoreFailed: 'Failed to Restore' },
  appliedText: (e) => `${e.name} has been applied successfully.`,
  restoredText: (e, windowsDefault) => `${e.name} has been restored to its ${windowsDefault}.`,
  restoreLabel: 'Restore',
};

function TweakCard({ tweak, catalogue, expanded, guard, onToggle }: TweakCardProps) {
  const risk = riskStyles[tweak.risk_rating] ?? unknownRisk;
  const entry = {
    id: tweak.id,
    name: tweak.name,
    description: tweak.description,
    requiresAdmin: tweak.requires_admin,
    requiresRestart: tweak.requires_restart,
    risk: tweak.risk_rating,
  };
  return (
    <TweakRow
      compact
      hideRead
      icon={Info}
      iconTint={risk}
      entry={entry}
      catalogue={catalogue}
      guard={guard}
      testId={`tweak-${tweak.id}`}
      className={clsx(guard.busy && 'opacity-80')}
      {...ROW_TEXTS}
      details={
        <AnimatePresence initial={false}>
          {expanded && (
            <motion.div
              key="details"
              initial={{ height: 0, opacity: 0 }}
              animate={{ height: 'auto', opacity: 1 }}
              exit={{ height: 0, opacity: 0 }}
              transition={{ duration: 0.2 }}
              className="overflow-hidden"
              data-testid={`details-${tweak.id}`}
            >
              <div className="mt-3 space-y-3 border-t pt-3">
                <div className="kesta-grid-2">
                  <DetailBox icon={Info} title="Explanation">
                    {tweak.explanation}
                  </DetailBox>
                  <DetailBox icon={TrendingUp} title="Expected Benefit">
                    {tweak.expected_benefit}
                  </DetailBox>
                  <DetailBox icon={CheckCircle} title="Compatibility">
                    {tweak.compatibility_requirements || 'Compatible with Windows 10/11'}
                  </DetailBox>
                  <DetailBox icon={AlertTriangle} title="Risk Level">
                    Risk rating: <span className={risk.text}>{capitalised(tweak.risk_rating)}</span>
                  </DetailBox>
                </div>
                <div className="rounded-xl border bg-kesta-bg/40 p-3">
                  <p className="mb-2 text-body-sm font-medium">Registry Details</p>
                  <dl className="grid grid-cols-3 gap-3 font-mono text-xs">
                    <RegistryValue label="Path" value={tweak.registry_path} wide />
                    <RegistryValue label="Value Name" value={tweak.registry_value_name} />
                    <RegistryValue label="Type" value={tweak.registry_type} />
                    <RegistryValue label="Windows Default" value={tweak.original_value} />
                    <RegistryValue label="Current" value={tweak.current_value || tweak.original_value} />
                    <RegistryValue label="Recommended" value={tweak.recommended_value} />
                  </dl>
                </div>
                <TweakRow
                  bare
                  hideRead
                  entry={entry}
                  catalogue={catalogue}
                  guard={guard}
                  {...ROW_TEXTS}
                  applyLabel="Apply Recommended Value"
                  restoreLabel="Restore Windows Default"
                />
              </div>
            </motion.div>
          )}
        </AnimatePresence>
      }
    >
      <button
        type="button"
        className="mt-1 flex items-center gap-1 text-body-xs text-kesta-text-muted hover:text-kesta-text"
        aria-expanded={expanded}
        aria-label={`${tweak.name} details`}
        onClick={onToggle}
      >
        <ChevronRight className={clsx('h-3.5 w-3.5 transition-transform', expanded && 'rotate-90')} aria-hidden />
        Details
      </button>
    </TweakRow>
  );
}

function DetailBox({ icon: Icon, title, children }: { icon: LucideIcon; title: string; children: ReactNode }) {
  return (
    <div className="rounded-xl border bg-kesta-bg/40 p-3">
      <p className="mb-1 flex items-center gap-2 text-body-sm font-medium">
        <Icon className="h-4 w-4 text-kesta-accent" aria-hidden />
        {title}
      </p>
      <p className="text-body-sm text-kesta-text-muted">{children}</p>
    </div>
  );
}

function RegistryValue({ label, value, wide }: { label: string; value: string; wide?: boolean }) {
  return (
    <div className={clsx('min-w-0', wide && 'col-span-full')}>
      <dt className="text-kesta-text-dim">{label}</dt>
      <dd className="[overflow-wrap:anywhere]" data-testid={`registry-${label}`}>
        {/* A path breaks between its key names, not inside one. */}
        {!value ? 'N/A' : wide ? <LongName text={value} lines={null} path /> : value}
      </dd>
    </div>
  );
}
