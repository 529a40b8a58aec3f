import { api } from '../../api/client';
import { useLatestRead } from '../../api/useLatestRead';
import { notify, notifyFailure } from '../../components/kit/notify';
import { useBusy, useBusyIds } from '../../components/kit/useBusyIds';
import { runNotice } from '../tweaks/runNotice';
import { planCounts } from '../tweaks/runPlan';
import { loadTweaks, planOf, runTweaks } from '../tweaks/tweakStore';
import { errorText } from '../../lib/bridge';
import { copyText } from '../../lib/copy';
import { askConfirm } from '../../lib/dialogs';
import { type Profile } from './profiles.data';
import { applyQuestion, checkImport, copyName, customProfiles, exportText, nameRefusal, takenNames, type ImportedProfile, type TakenNames } from './profiles';

export interface NewProfile {
  name: string;
  description: string;
  tweaks: string[];
}

function createStored(p: ImportedProfile): Promise<unknown> {
  return api.createOptimisationProfile(p.name, p.description, p.tweaks);
}

interface StoredProfiles {
  custom: Profile[];
  // Every name a new profile may not take: the page's built-ins and every
  // stored name, custom or not.
  taken: TakenNames;
}

const NONE_STORED: StoredProfiles = { custom: [], taken: takenNames([]) };

// Creates an import keeps in flight at once.
const IMPORTS_IN_FLIGHT = 8;

// The user's stored profiles and every action on them. The stored list is
// the truth: each change is followed by a fresh read.
export function useProfiles() {
  const { isBusy, run } = useBusyIds();
  const working = useBusy();
  const stored = useLatestRead(async (): Promise<StoredProfiles> => {
    const rows = await api.getOptimisationProfiles();
    return { custom: customProfiles(rows), taken: takenNames(rows) };
  }, NONE_STORED);
  const { custom, taken } = stored.value;
  const { loading: reading, error: readError, reload } = stored;

  // The question and the notice both come from the run's plan (runPlan.ts):
  // only what would change is counted as enabled, and what is left out is
  // said with its reason before anything is sent. A high-risk tweak the run
  // would send is asked about by the run itself, once, after this question.
  const apply = (p: Profile) =>
    run(`apply:${p.id}`, async () => {
      await loadTweaks();
      if (!(await askConfirm(applyQuestion(p.name, planCounts(planOf(p.tweaks, true)))))) return;
      const outcome = await runTweaks(p.tweaks, true, { stopOnFailure: true, subject: 'Profile', name: p.name });
      const { type, title, message } = runNotice(outcome, 'Profile', { prefix: `${p.name}: ` });
      notify(type, title, message);
    });

  // True when the profile was stored.
  const create = (form: NewProfile) =>
    working.run(async () => {
      if (form.name.trim() === '' || form.tweaks.length === 0) return false;
      // A name the page shows (or keeps reserved) is refused before anything
      // is sent, by the stored list as it is now: another window may have
      // added or removed a profile since the page read it.
      const now = (await reload()) ?? stored.value;
      const refused = nameRefusal(form.name, now.taken);
      if (refused) {
        notify('error', 'Create Failed', refused);
        return false;
      }
      try {
        await createStored(form);
        notify('success', 'Profile Created', `"${form.name}" has been created`);
        return true;
      } catch (err) {
        notifyFailure('Create Failed', err);
        return false;
      } finally {
        await reload();
      }
    });

  // A copy takes the first free "(Copy)", "(Copy 2)"... among every stored name.
  const duplicate = (p: Profile) =>
    run(`duplicate:${p.id}`, async () => {
      try {
        await createStored({ name: copyName(p.name, taken), description: p.description, tweaks: p.tweaks });
        notify('success', 'Duplicated', `Created copy of "${p.name}"`);
      } catch (err) {
        notifyFailure('Duplicate Failed', err);
      }
      await reload();
    });

  const remove = (p: Profile) =>
    run(`delete:${p.id}`, async () => {
      if (p.isBuiltIn || !custom.some((c) => c.id === p.id)) return;
      if (!(await askConfirm(`Delete "${p.name}"?`))) return;
      try {
        await api.deleteOptimisationProfile(p.id);
        notify('success', 'Deleted', `"${p.name}" removed`);
      } catch (err) {
        notifyFailure('Delete Failed', err);
      }
      await reload();
    });

  // All or nothing: every element is checked first, and when the native
  // side refuses one (a name already taken, a limit), the ones this import
  // stored are taken out again. True when everything was imported.
  const importProfiles = (text: string) =>
    working.run(async () => {
      if (text.trim() === '') return false;
      // Every name is checked against the page's and the stored ones, as
      // they are now, before the first create.
      const now = (await reload()) ?? stored.value;
      const checked = checkImport(text, now.custom.length, now.taken);
      if (!checked.ok) {
        notify('error', 'Import Failed', checked.error);
        return false;
      }
      const before = new Set(now.custom.map((c) => c.id));
      let failure: string | null = null;
      let sent = 0;
      // Only what this import stored is taken out again: a refused name may
      // belong to a profile stored elsewhere meanwhile.
      const storedHere = new Set<string>();
      // A few creates in flight at once: one after another, each waits for
      // its own round trip on top of the database's commit, which made a
      // long import take minutes. The first refusal stops further sends.
      const sendNext = async (): Promise<void> => {
        while (failure === null && sent < checked.profiles.length) {
          const p = checked.profiles[sent];
          sent += 1;
          try {
            await createStored(p);
            storedHere.add(p.name);
          } catch (err) {
            failure ??= errorText(err);
          }
        }
      };
      await Promise.all(Array.from({ length: IMPORTS_IN_FLIGHT }, sendNext));
      if (failure !== null && storedHere.size > 0) {
        try {
          const rows = customProfiles(await api.getOptimisationProfiles());
          const added = rows.filter((r) => !before.has(r.id) && storedHere.has(r.name));
          for (const r of added) await api.deleteOptimisationProfile(r.id);
        } catch (err) {
          failure = `${failure} (and the profiles imported before it could not be taken out: ${errorText(err)})`;
        }
      }
      await reload();
      if (failure !== null) {
        notify('error', 'Import Failed', failure);
        return false;
      }
      const [first] = checked.profiles;
      if (checked.profiles.length === 1) notify('success', 'Profile Imported', `"${first.name}" has been imported`);
      else notify('success', 'Profiles Imported', `${checked.profiles.length} profiles imported`);
      return true;
    });

  return {
    custom,
    reading,
    readError,
    reload,
    working: working.busy,
    isBusy,
    apply,
    create,
    duplicate,
    remove,
    importProfiles,
  };
}

export type ProfilesState = ReturnType<typeof useProfiles>;

// The copy goes to the clipboard; when that is refused, the text is handed
// back to be shown where it can be copied by hand.
export async function exportOne(p: Profile): Promise<string | null> {
  const text = exportText(p);
  if (await copyText(text)) {
    notify('success', 'Exported', 'Profile copied to clipboard');
    return null;
  }
  notify('info', 'Exported', 'The clipboard refused the copy: the profile JSON is shown under Export Profiles — copy it manually');
  return text;
}

// The export card's list; the text to show, or null when there was none.
export async function exportList(list: readonly Profile[], label: string): Promise<string | null> {
  if (list.length === 0) {
    notify('error', 'Nothing to Export', 'No custom profiles exist yet.');
    return null;
  }
  const text = exportText(list);
  if (await copyText(text)) notify('success', 'Exported', `${label} copied to clipboard`);
  else notify('info', 'Exported', 'Profile JSON shown below — copy it manually');
  return text;
}
