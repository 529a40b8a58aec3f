import clsx from 'clsx';
import { motion } from 'framer-motion';
import {
  Battery,
  ChevronDown,
  Copy,
  Cpu,
  Download,
  Gamepad2,
  Layers,
  Monitor,
  Plus,
  RefreshCw,
  Save,
  Settings,
  Trash2,
  Upload,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { notify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import { NOT_AVAILABLE, NOT_AVAILABLE_REASON, runnableIds, tweakFor } from '../features/tweaks/tweakRules';
import { runTweaks } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import EmptyState from '../components/ui/EmptyState';
import PageHeader from '../components/ui/PageHeader';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import TextFilter, { matchesQuery } from '../components/ui/TextFilter';
import { errorText } from '../lib/bridge';
import { copyText } from '../lib/copy';
import { askConfirm } from '../lib/dialogs';
import { useAppStore } from '../store/appStore';
import { api } from '../api/client';
import { BUILTIN_PROFILES, OFFERED_TWEAKS, type Profile, type ProfileIcon } from './Profiles.data';
import { checkImport, customProfiles, exportText, type ImportedProfile } from './Profiles.logic';

type Tab = 'my-profiles' | 'create' | 'import-export';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'my-profiles', label: 'My Profiles', icon: Layers },
  { id: 'create', label: 'Create New', icon: Plus },
  { id: 'import-export', label: 'Import / Export', icon: Download },
];

const ICONS: Record<ProfileIcon, LucideIcon> = { Zap, Gamepad2, Monitor, Cpu, Settings, Battery };

interface NewProfile {
  name: string;
  description: string;
  tweaks: string[];
}

const EMPTY_FORM: NewProfile = { name: '', description: '', tweaks: [] };

function createStored(p: ImportedProfile): Promise<unknown> {
  return api.createOptimisationProfile(p.name, p.description, p.tweaks);
}

export default function Profiles() {
  const tweaks = useTweaks();
  const { isBusy, run } = useBusyIds();
  const isAdmin = useAppStore((s) => s.isAdmin);
  const [custom, setCustom] = useState<Profile[]>([]);
  const [reading, setReading] = useState(true);
  const [readError, setReadError] = useState<string | null>(null);
  const [activeTab, setActiveTab] = useState<Tab>('my-profiles');
  const [searchQuery, setSearchQuery] = useState('');
  const [expandedProfile, setExpandedProfile] = useState<string | null>(null);
  const [form, setForm] = useState<NewProfile>(EMPTY_FORM);
  const [importText, setImportText] = useState('');
  const [exported, setExported] = useState('');
  const [working, setWorking] = useState(false);

  // The stored list is the truth: every change is followed by a fresh read.
  const reload = useCallback(async () => {
    setReading(true);
    try {
      setCustom(customProfiles(await api.getOptimisationProfiles()));
      setReadError(null);
    } catch (err) {
      setReadError(errorText(err));
    } finally {
      setReading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  const profiles = [...BUILTIN_PROFILES, ...custom];
  const shown = profiles.filter((p) => matchesQuery(searchQuery, p.name, p.description));

  // The import and export boxes belong to their tab.
  const changeTab = (tab: Tab) => {
    if (tab !== 'import-export') {
      setImportText('');
      setExported('');
    }
    setActiveTab(tab);
  };

  // Only the tweaks the catalogue has are counted, asked about and run.
  const apply = (p: Profile) =>
    run(`apply:${p.id}`, async () => {
      const count = runnableIds(tweaks.catalogue, p.tweaks).length;
      if (!(await askConfirm(`Apply "${p.name}" profile? This will enable ${count} tweaks.`))) return;
      const outcome = await runTweaks(p.tweaks, true, { stopOnFailure: true });
      if (outcome.failed > 0) notify('error', 'Failed', outcome.firstError ?? 'Unknown error');
      else notify('success', 'Profile Applied', `${p.name} applied successfully`);
    });

  const create = async () => {
    if (form.name.trim() === '' || form.tweaks.length === 0 || working) return;
    setWorking(true);
    try {
      await createStored({ name: form.name, description: form.description, tweaks: form.tweaks });
      notify('success', 'Profile Created', `"${form.name}" has been created`);
      setForm(EMPTY_FORM);
      changeTab('my-profiles');
    } catch (err) {
      notify('error', 'Create Failed', errorText(err));
    } finally {
      setWorking(false);
      await reload();
    }
  };

  const duplicate = (p: Profile) =>
    run(`duplicate:${p.id}`, async () => {
      try {
        await createStored({ name: `${p.name} (Copy)`, description: p.description, tweaks: p.tweaks });
        notify('success', 'Duplicated', `Created copy of "${p.name}"`);
      } catch (err) {
        notify('error', 'Duplicate Failed', errorText(err));
      }
      await reload();
    });

  const remove = async (p: Profile) => {
    if (p.isBuiltIn || !custom.some((c) => c.id === p.id)) return;
    if (!(await askConfirm(`Delete "${p.name}"?`))) return;
    try {
      await api.deleteOptimisationProfile(p.id);
      notify('success', 'Deleted', `"${p.name}" removed`);
    } catch (err) {
      notify('error', 'Delete Failed', errorText(err));
    }
    await reload();
  };

  const exportCard = async (p: Profile) => {
    const text = exportText(p);
    if (await copyText(text)) {
      notify('success', 'Exported', 'Profile copied to clipboard');
      return;
    }
    // The copy was refused: show the text where it can be copied by hand.
    setImportText('');
    setExported(text);
    setActiveTab('import-export');
    notify('info', 'Exported', 'The clipboard refused the copy: the profile JSON is shown under Export Profiles — copy it manually');
  };

  const exportList = async (list: readonly Profile[], label: string) => {
    if (list.length === 0) {
      notify('error', 'Nothing to Export', 'No custom profiles exist yet.');
      return;
    }
    const text = exportText(list);
    setExported(text);
    if (await copyText(text)) notify('success', 'Exported', `${label} copied to clipboard`);
    else notify('info', 'Exported', 'Profile JSON shown below — copy it manually');
  };

  // All or nothing: every element is checked first, and when the native
  // side refuses one (a name already taken), the ones stored before it are
  // taken out again.
  const importProfiles = async () => {
    if (importText.trim() === '' || working) return;
    const checked = checkImport(importText);
    if (!checked.ok) {
      notify('error', 'Import Failed', checked.error);
      return;
    }
    setWorking(true);
    const before = new Set(custom.map((c) => c.id));
    let failure: string | null = null;
    let done = 0;
    for (const p of checked.profiles) {
      try {
        await createStored(p);
        done += 1;
      } catch (err) {
        failure = errorText(err);
        break;
      }
    }
    if (failure !== null && done > 0) {
      try {
        const rows = customProfiles(await api.getOptimisationProfiles());
        const added = rows.filter((r) => !before.has(r.id) && checked.profiles.slice(0, done).some((p) => p.name === r.name));
        for (const r of added) await api.deleteOptimisationProfile(r.id);
      } catch (err) {
        failure = `${failure} (and the profiles imported before it could not be taken out: ${errorText(err)})`;
      }
    }
    setWorking(false);
    await reload();
    if (failure !== null) {
      notify('error', 'Import Failed', failure);
      return;
    }
    const [first] = checked.profiles;
    if (checked.profiles.length === 1) notify('success', 'Profile Imported', `"${first.name}" has been imported`);
    else notify('success', 'Profiles Imported', `${checked.profiles.length} profiles imported`);
    setImportText('');
  };

  const toggleFormTweak = (id: string) =>
    setForm((f) => ({ ...f, tweaks: f.tweaks.includes(id) ? f.tweaks.filter((t) => t !== id) : [...f.tweaks, id] }));

  return (
    <div className="space-y-6">
      <PageHeader
        title="Profiles"
        subtitle="Save and switch between optimization configurations"
        actions={
          <button type="button" className="kesta-btn-primary" onClick={() => changeTab('create')}>
            <Plus className="h-4 w-4" aria-hidden />
            Create Profile
          </button>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={changeTab} label="Profile views" />

      {activeTab === 'my-profiles' && (
        <div className="space-y-4">
          <div className="max-w-md">
            <TextFilter value={searchQuery} onChange={setSearchQuery} placeholder="Search profiles..." label="Search profiles" />
          </div>
          {readError && (
            <div className="kesta-card-sm flex flex-wrap items-center justify-between gap-3 border-kesta-warning/30" role="alert">
              <p className="text-body-sm text-kesta-warning">Saved profiles could not be read: {readError}</p>
              <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={() => void reload()}>
                <RefreshCw className="h-3.5 w-3.5" aria-hidden />
                Retry
              </button>
            </div>
          )}
          {reading && (
            <p className="text-body-sm text-kesta-text-muted" role="status">
              Reading saved profiles…
            </p>
          )}
          {shown.length === 0 ? (
            <EmptyState
              icon={Layers}
              title="No Profiles Found"
              description="Create your first profile or import one from the Import/Export tab."
              action={
                <button type="button" className="kesta-btn-primary" onClick={() => setSearchQuery('')}>
                  Clear Search
                </button>
              }
            />
          ) : (
            <ul className="space-y-3" aria-label="Profiles">
              {shown.map((p, index) => (
                <motion.li
                  key={p.id}
                  initial={{ opacity: 0, y: 6 }}
                  animate={{ opacity: 1, y: 0 }}
                  transition={{ delay: index * 0.05 }}
                >
                  <ProfileCard
                    profile={p}
                    expanded={expandedProfile === p.id}
                    onToggle={() => setExpandedProfile((cur) => (cur === p.id ? null : p.id))}
                    canApply={isAdmin}
                    available={tweaks.read ? runnableIds(tweaks.catalogue, p.tweaks).length : null}
                    applying={isBusy(`apply:${p.id}`)}
                    duplicating={isBusy(`duplicate:${p.id}`)}
                    onApply={() => void apply(p)}
                    onDuplicate={() => void duplicate(p)}
                    onExport={() => void exportCard(p)}
                    onDelete={() => void remove(p)}
                  />
                </motion.li>
              ))}
            </ul>
          )}
        </div>
      )}

      {activeTab === 'create' && (
        <div className="max-w-2xl space-y-4">
          <section className="kesta-card space-y-4" aria-label="Profile Details">
            <h2 className="text-heading-md font-semibold">Profile Details</h2>
            <label className="block space-y-1.5">
              <span className="text-body-sm font-medium">Name</span>
              <input
                className="kesta-input"
                value={form.name}
                placeholder="My Custom Profile"
                onChange={(e) => setForm((f) => ({ ...f, name: e.target.value }))}
              />
            </label>
            <label className="block space-y-1.5">
              <span className="text-body-sm font-medium">Description</span>
              <textarea
                className="kesta-input"
                rows={3}
                value={form.description}
                placeholder="What does this profile do?"
                onChange={(e) => setForm((f) => ({ ...f, description: e.target.value }))}
              />
            </label>
          </section>
          <section className="kesta-card" aria-label="Select Tweaks">
            <div className="mb-4 flex items-center justify-between">
              <h2 className="text-heading-md font-semibold">Select Tweaks</h2>
              <span className="kesta-badge-info">{form.tweaks.length} selected</span>
            </div>
            <ul className="grid gap-2 sm:grid-cols-2">
              {OFFERED_TWEAKS.map((t) => {
                // A profile stores catalogue ids; an entry without one cannot be chosen.
                const tweak = tweakFor(tweaks.catalogue, t.id);
                return (
                <li key={t.id}>
                  <label className={clsx('flex items-start gap-3 rounded-xl border p-3', tweak ? 'cursor-pointer hover:bg-kesta-panel-hover' : 'opacity-60')}>
                    <input
                      type="checkbox"
                      className="mt-1 accent-kesta-accent"
                      checked={tweak !== null && form.tweaks.includes(tweak.id)}
                      disabled={tweak === null}
                      onChange={() => tweak && toggleFormTweak(tweak.id)}
                    />
                    <span>
                      <span className="block text-body-sm font-medium">{t.name}</span>
                      <span className="block text-xs text-kesta-text-muted">{tweak ? t.category : `${t.category} • ${NOT_AVAILABLE}`}</span>
                    </span>
                  </label>
                </li>
                );
              })}
            </ul>
          </section>
          <button
            type="button"
            className="kesta-btn-primary w-full py-3 text-base"
            disabled={form.name.trim() === '' || form.tweaks.length === 0 || working}
            onClick={() => void create()}
          >
            <Save className="h-5 w-5" aria-hidden />
            Create Profile
          </button>
        </div>
      )}

      {activeTab === 'import-export' && (
        <div className="kesta-grid-2">
          <section className="kesta-card space-y-3" aria-label="Import Profile">
            <h2 className="text-heading-md font-semibold">Import Profile</h2>
            <p className="text-body-sm text-kesta-text-muted">Paste a profile JSON exported from Quillbright</p>
            <textarea
              className="kesta-input font-mono text-xs"
              rows={10}
              aria-label="Profile JSON to import"
              value={importText}
              placeholder={'{ "name": "My Profile", "tweaks": ["game-mode", ...] }'}
              onChange={(e) => setImportText(e.target.value)}
            />
            <button
              type="button"
              className="kesta-btn-primary w-full"
              disabled={importText.trim() === '' || working}
              onClick={() => void importProfiles()}
            >
              <Upload className="h-4 w-4" aria-hidden />
              Import Profile
            </button>
          </section>
          <section className="kesta-card space-y-3" aria-label="Export Profiles">
            <h2 className="text-heading-md font-semibold">Export Profiles</h2>
            <p className="text-body-sm text-kesta-text-muted">Export your custom profiles to share or backup</p>
            <button type="button" className="kesta-btn-secondary w-full" onClick={() => void exportList(custom, 'All custom profiles')}>
              <Download className="h-4 w-4" aria-hidden />
              Export All Custom Profiles
            </button>
            {custom.length > 0 && (
              <select
                className="kesta-input"
                aria-label="Export a single profile"
                value=""
                onChange={(e) => {
                  const p = custom.find((c) => c.id === e.target.value);
                  if (p) void exportList([p], `"${p.name}"`);
                }}
              >
                <option value="" disabled>
                  Export a single profile…
                </option>
                {custom.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.name}
                  </option>
                ))}
              </select>
            )}
            {exported && (
              <textarea
                className="kesta-input font-mono text-xs"
                rows={8}
                readOnly
                aria-label="Exported profile JSON"
                value={exported}
                onClick={(e) => e.currentTarget.select()}
              />
            )}
          </section>
        </div>
      )}
    </div>
  );
}

interface ProfileCardProps {
  profile: Profile;
  expanded: boolean;
  onToggle: () => void;
  canApply: boolean;
  // How many of its tweaks the catalogue has; null while it is read.
  available: number | null;
  applying: boolean;
  duplicating: boolean;
  onApply: () => void;
  onDuplicate: () => void;
  onExport: () => void;
  onDelete: () => void;
}

function ProfileCard({ profile: p, expanded, onToggle, canApply, available, applying, duplicating, onApply, onDuplicate, onExport, onDelete }: ProfileCardProps) {
  const Icon = ICONS[p.icon] ?? Gamepad2;
  const why = !canApply ? 'Requires administrator privileges' : available === 0 ? NOT_AVAILABLE_REASON : undefined;
  return (
    <article className="kesta-card-sm" aria-label={p.name} data-testid={`profile-${p.id}`}>
      <div className="flex items-center gap-3">
        <button
          type="button"
          className="flex min-w-0 flex-1 items-center gap-4 text-left"
          aria-expanded={expanded}
          onClick={onToggle}
        >
          <span className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
            <Icon className="h-6 w-6 text-kesta-accent" aria-hidden />
          </span>
          <span className="min-w-0 flex-1">
            <span className="flex flex-wrap items-center gap-2">
              <span className="min-w-0 font-semibold">{p.name}</span>
              {p.isBuiltIn ? <span className="kesta-badge-accent">Built-in</span> : <span className="kesta-badge-info">Custom</span>}
              {p.autoApply && <span className="kesta-badge-success">Auto: {p.autoApply}</span>}
            </span>
            <span className="block truncate text-body-sm text-kesta-text-muted">{p.description}</span>
            <span className="block text-xs text-kesta-text-dim">
              {p.tweaks.length} tweaks{available !== null && `, ${available} available`} • Updated {new Date(p.updatedAt).toLocaleDateString()}
            </span>
          </span>
        </button>
        <button
          type="button"
          className="kesta-btn-primary kesta-btn-sm"
          disabled={why !== undefined || available === null || applying}
          aria-busy={applying || undefined}
          title={why}
          onClick={onApply}
          aria-label={`Apply ${p.name}`}
        >
          <Zap className="h-3.5 w-3.5" aria-hidden />
          {available === 0 ? 'Not available' : 'Apply'}
        </button>
        <button type="button" className="kesta-btn-ghost p-2" onClick={onToggle} aria-label={expanded ? `Collapse ${p.name}` : `Expand ${p.name}`}>
          <ChevronDown className={clsx('h-4 w-4 transition-transform', expanded && 'rotate-180')} aria-hidden />
        </button>
      </div>
      {expanded && (
        <div className="mt-4 space-y-4 border-t pt-4">
          <div className="flex flex-wrap gap-2">
            {p.tweaks.slice(0, 8).map((id, i) => (
              <span key={`${id}-${i}`} className="kesta-badge-dim font-mono">
                {id}
              </span>
            ))}
            {p.tweaks.length > 8 && <span className="kesta-badge-dim">+{p.tweaks.length - 8} more</span>}
          </div>
          <div className="flex flex-wrap gap-2 border-t pt-4">
            <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={onDuplicate} disabled={duplicating} aria-busy={duplicating || undefined}>
              <Copy className="h-3.5 w-3.5" aria-hidden />
              Duplicate
            </button>
            <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={onExport}>
              <Download className="h-3.5 w-3.5" aria-hidden />
              Export
            </button>
            {!p.isBuiltIn && (
              <button type="button" className="kesta-btn-danger kesta-btn-sm" onClick={onDelete}>
                <Trash2 className="h-3.5 w-3.5" aria-hidden />
                Delete
              </button>
            )}
          </div>
        </div>
      )}
    </article>
  );
}
