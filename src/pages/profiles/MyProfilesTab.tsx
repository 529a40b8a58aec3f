import { motion } from 'framer-motion';
import { Layers, RefreshCw, Search } from 'lucide-react';
import EmptyState from '../../components/ui/EmptyState';
import TextFilter, { matchesQuery } from '../../components/ui/TextFilter';
import { changeableIds, runnableIds, type Catalogue } from '../../features/tweaks/tweakRules';
import CatalogueFailure from '../../features/tweaks/CatalogueFailure';
import { useTweakStore } from '../../features/tweaks/tweakStore';
import { useAppStore } from '../../store/appStore';
import type { Profile } from '../../features/profiles/profiles.data';
import { enterDelay } from '../../features/profiles/profiles';
import ProfileCard from './ProfileCard';
import type { ProfilesState } from '../../features/profiles/useProfiles';

interface Props {
  state: ProfilesState;
  profiles: readonly Profile[];
  catalogue: Catalogue | null;
  searchQuery: string;
  onSearch: (q: string) => void;
  expandedProfile: string | null;
  onExpand: (id: string | null) => void;
  onExport: (p: Profile) => void;
}

export default function MyProfilesTab({ state, profiles, catalogue, searchQuery, onSearch, expandedProfile, onExpand, onExport }: Props) {
  const isAdmin = useAppStore((s) => s.isAdmin);
  // Without the catalogue no card can say what it would change.
  const catalogueFailed = useTweakStore((s) => s.error !== null);
  const shown = profiles.filter((p) => matchesQuery(searchQuery, p.name, p.description));
  const searching = searchQuery.trim() !== '';
  const clear = (
    <button type="button" className="kesta-btn-primary" onClick={() => onSearch('')}>
      Clear Search
    </button>
  );
  return (
    <div className="space-y-4">
      <div className="max-w-md">
        <TextFilter value={searchQuery} onChange={onSearch} placeholder="Search profiles..." label="Search profiles" />
      </div>
      {state.readError && (
        <div className="kesta-card-sm flex flex-wrap items-center justify-between gap-3 border-kesta-warning/30" role="alert">
          <p className="text-body-sm text-kesta-warning">Saved profiles could not be read: {state.readError}</p>
          <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={() => void state.reload()}>
            <RefreshCw className="h-3.5 w-3.5" aria-hidden />
            Retry
          </button>
        </div>
      )}
      {catalogueFailed && <CatalogueFailure compact />}
      {state.reading && (
        <p className="text-body-sm text-kesta-text-muted" role="status">
          Reading saved profiles…
        </p>
      )}
      {shown.length === 0 ? (
        searching ? (
          <EmptyState icon={Search} title="No profiles match" description={<span className="break-all">No profile&apos;s name or description contains &quot;{searchQuery.trim()}&quot;.</span>} action={clear} />
        ) : (
          <EmptyState icon={Layers} title="No Profiles Found" description="Create your first profile or import one from the Import/Export tab." action={clear} />
        )
      ) : (
        <ul className="space-y-3" aria-label="Profiles">
          {shown.map((p, index) => (
            <motion.li key={p.id} className="min-w-0" initial={{ opacity: 0, y: 6 }} animate={{ opacity: 1, y: 0 }} transition={{ delay: enterDelay(index) }}>
              <ProfileCard
                profile={p}
                expanded={expandedProfile === p.id}
                onToggle={() => onExpand(expandedProfile === p.id ? null : p.id)}
                canApply={isAdmin || !catalogue || changeableIds(catalogue, p.tweaks, false).length > 0 || runnableIds(catalogue, p.tweaks).length === 0}
                available={catalogue ? runnableIds(catalogue, p.tweaks).length : null}
                applying={state.isBusy(`apply:${p.id}`)}
                duplicating={state.isBusy(`duplicate:${p.id}`)}
                onApply={() => void state.apply(p)}
                onDuplicate={() => void state.duplicate(p)}
                onExport={() => onExport(p)}
                onDelete={() => void state.remove(p)}
              />
            </motion.li>
          ))}
        </ul>
      )}
    </div>
  );
}
