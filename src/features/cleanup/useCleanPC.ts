import { useCallback, useState } from 'react';
import { api } from '../../api/client';
import { useLatestRequest } from '../../api/latestRequest';
import { useLatestRead } from '../../api/useLatestRead';
import type { CleanupResult, StartupApp } from '../../api/types';
import { useNotify } from '../../components/kit/notify';
import { useBusyIds } from '../../components/kit/useBusyIds';
import { askConfirm } from '../../lib/dialogs';
import { sizeText } from '../../lib/sizeText';
import { cleanupCategories, RECYCLE_BIN } from './cleanup.data';
import { bytesOf, canClean, cleanQuestion, cleanupOutcome, type Estimates } from './cleanup';

// The sizes each category would free; a reply of any other shape, or none,
// is a failed read, shown as sizes not known.
async function readEstimates(): Promise<Estimates> {
  try {
    const reply = await api.getCleanupEstimates();
    return reply && typeof reply === 'object' && !Array.isArray(reply) ? { state: 'ready', sizes: reply } : { state: 'failed' };
  } catch {
    return { state: 'failed' };
  }
}

async function readStartupApps(): Promise<StartupApp[]> {
  const list = await api.getStartupApps();
  return Array.isArray(list) ? list : [];
}

export const startupKey = (app: StartupApp) => `${app.name}\u0000${app.location}`;

// An entry of the whole machine is switched under HKLM, which takes
// administrator rights; the user's own entries need none.
export const needsAdminToSwitch = (app: StartupApp) => app.location.startsWith('HKLM\\');

// The system cuts a value name at its first NUL, so the native side refuses
// to write an approval value for a name with any control character in it,
// and for the Run key's unnamed value: such an entry is listed, but no
// switch of it can go through.
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f-\u009f]/;
export const CONTROL_CHARACTER_REASON = 'Its name holds a control character, which Quillbright does not write, so it cannot be switched here.';
export const UNNAMED_REASON = 'It has no name of its own, so it cannot be switched here.';

// Why an entry cannot be switched at all, whoever runs the program; null
// when it can.
export function startupSwitchRefusal(app: StartupApp): string | null {
  if (app.name === '') return UNNAMED_REASON;
  return CONTROL_CHARACTER.test(app.name) ? CONTROL_CHARACTER_REASON : null;
}

// What lasts for the page's lifetime, across its tabs: the ticks and
// estimates, the last cleanup and the startup list.
export function useCleanPC() {
  const notify = useNotify();
  const [selected, setSelected] = useState<Record<string, boolean>>(() =>
    Object.fromEntries(cleanupCategories.map((c) => [c.id, c.selectedAtStart])),
  );
  const estimatesRead = useLatestRead<Estimates>(readEstimates, { state: 'calculating' });
  // Set by the refresh button: the sizes read "Calculating..." until the
  // newest read answers. Other reads keep the old sizes on screen meanwhile.
  const [recalculating, setRecalculating] = useState(false);
  const estimates: Estimates = recalculating ? { state: 'calculating' } : estimatesRead.value;
  const [cleaning, setCleaning] = useState(false);
  // Reading the sizes afresh before the question.
  const [checking, setChecking] = useState(false);
  const [cleanupResult, setCleanupResult] = useState<CleanupResult | null>(null);
  const startup = useLatestRead<StartupApp[]>(readStartupApps, []);
  const startupBusy = useBusyIds();
  const cleanRuns = useLatestRequest();

  // Answers what it read, so a caller can act on the fresh sizes at once;
  // null when a newer read took over.
  const { reload: reloadEstimates } = estimatesRead;
  const loadEstimates = useCallback(async (): Promise<Estimates | null> => {
    const read = await reloadEstimates();
    if (read !== null) setRecalculating(false);
    return read;
  }, [reloadEstimates]);

  const refreshEstimates = useCallback(async () => {
    setRecalculating(true);
    await loadEstimates();
  }, [loadEstimates]);

  const ticked = cleanupCategories.filter((c) => selected[c.id]);
  const selectedBytes =
    estimates.state === 'ready' ? ticked.reduce((sum, c) => sum + bytesOf(estimates.sizes, c.id), 0) : 0;

  const clean = async () => {
    const ids = ticked.map((c) => c.id);
    if (!canClean(ids.length, estimates, selectedBytes)) return;
    setChecking(true);
    // The files may have changed since the page read them: the question
    // names what is there now.
    const fresh = (await loadEstimates()) ?? estimates;
    const freshBytes = fresh.state === 'ready' ? ticked.reduce((sum, c) => sum + bytesOf(fresh.sizes, c.id), 0) : 0;
    setChecking(false);
    if (!canClean(ids.length, fresh, freshBytes)) {
      notify.info('Nothing to Clean', `${ticked.map((c) => c.name).join(', ')}: nothing left to clean.`);
      return;
    }
    const question = cleanQuestion(
      ticked.map((c) => c.name),
      fresh.state === 'ready' ? sizeText(freshBytes) : null,
      ids.includes(RECYCLE_BIN),
    );
    if (!(await askConfirm(question))) return;
    const run = cleanRuns.begin();
    setCleaning(true);
    try {
      const result = await api.runCleanup(ids);
      if (!run.isCurrent()) return;
      setCleanupResult(result);
      const outcome = cleanupOutcome(result, `Freed ${sizeText(result?.freedSpace)}`);
      notify[outcome.tone](outcome.title, outcome.message);
    } catch (err) {
      notify.failed('Cleanup Failed', err);
    } finally {
      if (run.isCurrent()) {
        setCleaning(false);
        // What is left to clean now, whether the run went through or not.
        void loadEstimates();
      }
    }
  };

  const toggleStartup = (app: StartupApp) =>
    startupBusy.run(startupKey(app), async () => {
      if (startupSwitchRefusal(app) !== null) return;
      const enable = !app.enabled;
      const same = (a: StartupApp) => startupKey(a) === startupKey(app);
      // The row keeps what was read until Windows has taken the change (the
      // switch is busy meanwhile), then the list is read again.
      try {
        await api.manageStartupApp(app.name, enable, app.location);
        startup.update((list) => list.map((a) => (same(a) ? { ...a, enabled: enable } : a)));
        notify.success(
          enable ? 'Startup App Enabled' : 'Startup App Disabled',
          `${app.name} will ${enable ? '' : 'no longer '}start with Windows.`,
        );
      } catch (err) {
        notify.failed('Startup App Change Failed', err);
      }
      // What the registry holds now, whether the change went through or not.
      await startup.reload();
    });

  return {
    selected,
    setTicked: (id: string, on: boolean) => setSelected((s) => ({ ...s, [id]: on })),
    estimates,
    refreshEstimates,
    ticked,
    selectedBytes,
    canClean: !cleaning && !checking && canClean(ticked.length, estimates, selectedBytes),
    cleaning,
    checking,
    cleanupResult,
    clean,
    // A list that could not be read shows why, never as an empty one.
    startupApps: startup.error === null ? startup.value : [],
    startupError: startup.error,
    // Until the first answer the list is not known, empty or not.
    startupRead: startup.read,
    isStartupBusy: startupBusy.isBusy,
    toggleStartup,
  };
}

export type CleanPCState = ReturnType<typeof useCleanPC>;
