import clsx from 'clsx';
import { Save } from 'lucide-react';
import CatalogueFailure from '../../features/tweaks/CatalogueFailure';
import { NOT_AVAILABLE, tweakFor, withCatalogueFacts, type Catalogue } from '../../features/tweaks/tweakRules';
import { useTweakStore } from '../../features/tweaks/tweakStore';
import { OFFERED_TWEAKS } from '../../features/profiles/profiles.data';
import type { NewProfile } from '../../features/profiles/useProfiles';

interface Props {
  form: NewProfile;
  onForm: (update: (f: NewProfile) => NewProfile) => void;
  catalogue: Catalogue;
  working: boolean;
  onCreate: () => void;
}

export default function CreateTab({ form, onForm, catalogue, working, onCreate }: Props) {
  const failed = useTweakStore((s) => s.error !== null);
  const toggle = (id: string) =>
    onForm((f) => ({ ...f, tweaks: f.tweaks.includes(id) ? f.tweaks.filter((t) => t !== id) : [...f.tweaks, id] }));
  return (
    <div className="max-w-2xl space-y-4">
      <section className="kesta-card space-y-4" aria-label="Profile Details">
        <h2 className="text-heading-md font-semibold">Profile Details</h2>
        <label className="block space-y-1.5">
          <span className="text-body-sm font-medium">Name</span>
          <input className="kesta-input" value={form.name} placeholder="My Custom Profile" onChange={(e) => onForm((f) => ({ ...f, name: e.target.value }))} />
        </label>
        <label className="block space-y-1.5">
          <span className="text-body-sm font-medium">Description</span>
          <textarea
            className="kesta-input"
            rows={3}
            value={form.description}
            placeholder="What does this profile do?"
            onChange={(e) => onForm((f) => ({ ...f, description: e.target.value }))}
          />
        </label>
      </section>
      <section className="kesta-card" aria-label="Select Tweaks">
        <div className="mb-4 flex items-center justify-between">
          <h2 className="text-heading-md font-semibold">Select Tweaks</h2>
          <span className="kesta-badge-info">{form.tweaks.length} selected</span>
        </div>
        {failed && <CatalogueFailure compact />}
        <ul className={clsx('grid gap-2 sm:grid-cols-2', failed && 'hidden')}>
          {OFFERED_TWEAKS.map((t) => {
            // A profile stores catalogue ids; an entry without one cannot be chosen.
            const tweak = tweakFor(catalogue, t.id);
            return (
              <li key={t.id}>
                <label className={clsx('flex items-start gap-3 rounded-xl border p-3', tweak ? 'cursor-pointer hover:bg-kesta-panel-hover' : 'opacity-60')}>
                  <input
                    type="checkbox"
                    className="mt-1 accent-kesta-accent"
                    checked={tweak !== null && form.tweaks.includes(tweak.id)}
                    disabled={tweak === null}
                    onChange={() => tweak && toggle(tweak.id)}
                  />
                  <span>
                    <span className="block text-body-sm font-medium">{withCatalogueFacts(t, catalogue).name}</span>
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
        onClick={onCreate}
      >
        <Save className="h-5 w-5" aria-hidden />
        Create Profile
      </button>
    </div>
  );
}
