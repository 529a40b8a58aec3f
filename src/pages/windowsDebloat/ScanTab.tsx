import clsx from 'clsx';
import { motion } from 'framer-motion';
import { AlertTriangle, CheckCircle, ChevronDown, Info, Package, Trash2 } from 'lucide-react';
import { type Dispatch, type SetStateAction } from 'react';
import { capitalised } from '../../lib/format';
import EmptyState from '../../components/ui/EmptyState';
import TextFilter from '../../components/ui/TextFilter';
import RiskBadge from '../../components/ui/RiskBadge';
import { type BloatwareItem } from '../WindowsDebloat.data';
import {
  canSelect,
  canToggle,
  categoryChoices,
  isVisible,
  selectVisible,
  totalMegabytes,
} from '../WindowsDebloat.logic';

export default function ScanTab({
  items,
  setItems,
  filters,
  setSearchQuery,
  setFilterCategory,
  setFilterRisk,
  expandedItem,
  setExpandedItem,
  removeBlocked,
  removeDisabled,
  removeBusy,
  onRemove,
}: ScanTabProps) {
  const visible = items.filter((a) => isVisible(a, filters));
  const selected = items.filter((a) => a.selected);
  const total = totalMegabytes(items);
  const eligible = visible.filter(canSelect);
  const allVisibleSelected = eligible.length > 0 && eligible.every((a) => a.selected);
  const toggleApp = (id: string) =>
    setItems((list) => list.map((a) => (a.id === id && canToggle(a) ? { ...a, selected: !a.selected } : a)));

  return (
    <div className="space-y-4">
      <p className="flex items-start gap-2 text-body-sm text-kesta-text-muted">
        <Info className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
        A fixed list of apps that come with Windows: which of them this PC has installed is not read, and the
        sizes are typical figures.
      </p>
      <div className="flex flex-wrap gap-3">
        <div className="min-w-[16rem] flex-1">
          <TextFilter value={filters.search} onChange={setSearchQuery} placeholder="Search apps..." label="Search apps" />
        </div>
        <select className="kesta-input w-auto" aria-label="Category" value={filters.category} onChange={(e) => setFilterCategory(e.target.value)}>
          <option value="all">All Categories</option>
          {categoryChoices(items).map((c) => (
            <option key={c} value={c}>
              {capitalised(c)}
            </option>
          ))}
        </select>
        <select className="kesta-input w-auto" aria-label="Risk" value={filters.risk} onChange={(e) => setFilterRisk(e.target.value)}>
          <option value="all">All Risks</option>
          <option value="low">Low Risk</option>
          <option value="medium">Medium Risk</option>
          <option value="high">High Risk</option>
        </select>
      </div>

      {selected.length > 0 && (
        <div className="flex flex-wrap items-center gap-4 rounded-xl border border-kesta-accent/30 bg-kesta-accent/10 p-3" data-testid="selection-bar">
          <label className="flex items-center gap-2 text-body-sm">
            <input
              type="checkbox"
              className="accent-kesta-accent"
              checked={allVisibleSelected}
              disabled={eligible.length === 0}
              onChange={() => setItems((list) => selectVisible(list, filters, !allVisibleSelected))}
            />
            Select All Visible
          </label>
          <span className="flex-1 text-body-sm" data-testid="selection-summary">
            {selected.length} selected • ~{total} MB
          </span>
          <button
            type="button"
            className="kesta-btn-danger"
            disabled={removeBlocked !== null || removeDisabled}
            aria-busy={removeBusy || undefined}
            title={removeBlocked ?? undefined}
            onClick={onRemove}
          >
            <Trash2 className="h-4 w-4" aria-hidden />
            Remove Selected
          </button>
          {removeBlocked && <span className="text-body-xs text-kesta-text-muted" data-testid="remove-why">{removeBlocked}</span>}
        </div>
      )}

      {visible.length === 0 ? (
        <EmptyState icon={Package} title="No Apps Found" description="Try adjusting your filters or run a new scan." />
      ) : (
        <ul className="space-y-2" aria-label="Apps">
          {visible.map((app, index) => (
            <motion.li
              key={app.id}
              initial={{ opacity: 0 }}
              animate={{ opacity: 1 }}
              transition={{ delay: index * 0.02 }}
              className="kesta-card-sm"
              data-testid={`app-${app.id}`}
              data-selected={app.selected}
            >
              <div className="flex items-center gap-3">
                <input
                  type="checkbox"
                  className="accent-kesta-accent"
                  aria-label={`Select ${app.name}`}
                  checked={app.selected}
                  disabled={!canToggle(app)}
                  onChange={() => toggleApp(app.id)}
                />
                <button
                  type="button"
                  className="flex min-w-0 flex-1 items-center gap-3 text-left"
                  aria-expanded={expandedItem === app.id}
                  onClick={() => setExpandedItem((cur) => (cur === app.id ? null : app.id))}
                >
                  <Package className="h-5 w-5 shrink-0 text-kesta-text-muted" aria-hidden />
                  <span className="min-w-0 flex-1">
                    <span className="flex flex-wrap items-center gap-2">
                      <span className="font-medium">{app.name}</span>
                      <span className={categoryBadge[app.category] ?? 'kesta-badge-dim'}>{app.category}</span>
                      <RiskBadge risk={app.risk} />
                      {!app.safeToRemove && <span className="kesta-badge-error">Not Safe</span>}
                    </span>
                    <span className="block truncate text-body-sm text-kesta-text-muted">{app.description}</span>
                  </span>
                  <span className="font-mono text-xs text-kesta-text-muted">{app.size}</span>
                  <ChevronDown
                    className={clsx('h-4 w-4 shrink-0 transition-transform', expandedItem === app.id && 'rotate-180')}
                    aria-hidden
                  />
                </button>
              </div>
              {expandedItem === app.id && (
                <dl className="mt-3 grid gap-2 border-t pt-3 text-body-sm sm:grid-cols-3">
                  <div>
                    <dt className="text-kesta-text-muted">Package Name:</dt>
                    <dd className="font-mono text-xs">{app.packageName}</dd>
                  </div>
                  <div>
                    <dt className="text-kesta-text-muted">Size:</dt>
                    <dd>{app.size}</dd>
                  </div>
                  <div>
                    <dt className="text-kesta-text-muted">Risk Level:</dt>
                    <dd className={riskTone[app.risk]}>{app.risk}</dd>
                  </div>
                  <p className={clsx('flex items-center gap-2 sm:col-span-3', app.safeToRemove ? 'text-kesta-success' : 'text-kesta-warning')}>
                    {app.safeToRemove ? <CheckCircle className="h-4 w-4" aria-hidden /> : <AlertTriangle className="h-4 w-4" aria-hidden />}
                    {app.safeToRemove
                      ? 'Safe to remove - no system dependencies'
                      : 'Not recommended - may break system features or dependencies'}
                  </p>
                </dl>
              )}
            </motion.li>
          ))}
        </ul>
      )}
    </div>
  );
}

interface ScanTabProps {
  items: BloatwareItem[];
  setItems: Dispatch<SetStateAction<BloatwareItem[]>>;
  filters: { search: string; category: string; risk: string };
  setSearchQuery: (query: string) => void;
  setFilterCategory: (category: string) => void;
  setFilterRisk: (risk: string) => void;
  expandedItem: string | null;
  setExpandedItem: Dispatch<SetStateAction<string | null>>;
  // Why Remove Selected cannot run; null when it can.
  removeBlocked: string | null;
  removeDisabled: boolean;
  removeBusy: boolean;
  onRemove: () => void;
}

const categoryBadge: Record<string, string> = {
  xbox: 'kesta-badge-error',
  office: 'kesta-badge-info',
  edge: 'kesta-badge-warning',
  store: 'kesta-badge-accent',
  preinstalled: 'kesta-badge-dim',
  system: 'kesta-badge-dim',
};

const riskTone: Record<string, string> = {
  low: 'text-kesta-success',
  medium: 'text-kesta-warning',
  high: 'text-kesta-error',
};
