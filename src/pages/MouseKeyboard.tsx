import clsx from 'clsx';
import { Gamepad2, Keyboard, Loader2, MousePointer2, RotateCcw, Save } from 'lucide-react';
import { useCallback, useMemo, useState } from 'react';
import { useLatestRead } from '../api/useLatestRead';
import { notify } from '../components/kit/notify';
import CatalogueFailure from '../features/tweaks/CatalogueFailure';
import TweakRow from '../features/tweaks/TweakRow';
import { loadTweaks, runTweaks, useTweakStore } from '../features/tweaks/tweakStore';
import { reportDeclined } from '../features/tweaks/runNotice';
import { capitalised } from '../lib/format';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { askConfirm } from '../lib/dialogs';
import {
  ALL_BINDINGS,
  INITIAL_CONTROLS,
  KEYBOARD_BINDINGS,
  MOUSE_BINDINGS,
  bindingOf,
  type ControlField,
  type Controls,
  type TweakBinding,
} from './MouseKeyboard.data';
import {
  changesNothing,
  notAtDefault,
  planSave,
  savedMessage,
  sliderReason,
  statusOf,
  readControlsOf,
  valuesOf,
  type Statuses,
  type SavePlan,
} from './MouseKeyboard.logic';
import { SliderRow, SwitchRow } from './mouseKeyboard/rows';
import MouseTab from './mouseKeyboard/MouseTab';
import KeyboardTab from './mouseKeyboard/KeyboardTab';
import GamingTab from './mouseKeyboard/GamingTab';

type Tab = 'mouse' | 'keyboard' | 'gaming';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'mouse', label: 'Mouse', icon: MousePointer2 },
  { id: 'keyboard', label: 'Keyboard', icon: Keyboard },
  { id: 'gaming', label: 'Gaming Input', icon: Gamepad2 },
];

// One read of the live catalogue gives every control's value.
async function readStatuses(): Promise<Statuses> {
  await loadTweaks();
  const { catalogue } = useTweakStore.getState();
  return Object.fromEntries(ALL_BINDINGS.map((b) => [b.tweakId, statusOf(catalogue.get(b.tweakId))]));
}

export default function MouseKeyboard() {
  const [activeTab, setActiveTab] = useState<Tab>('mouse');
  // Every control's status, from one read of the live catalogue; read
  // again after each change so the controls show what the registry holds.
  const statusRead = useLatestRead<Statuses>(readStatuses, {});
  const statuses = statusRead.value;
  const read = useMemo(() => readControlsOf(ALL_BINDINGS, statuses), [statuses]);
  // What was moved here and not yet saved; every other control shows the
  // value read.
  const [edits, setEdits] = useState<Partial<Controls>>({});
  const controls = useMemo<Controls>(() => ({ ...INITIAL_CONTROLS, ...valuesOf(read), ...edits }), [read, edits]);
  // Before the first answer, not on each read again.
  const loading = !statusRead.read;
  const [saving, setSaving] = useState(false);
  const [resetting, setResetting] = useState(false);
  const catalogue = useTweakStore((s) => s.catalogue);
  const catalogueFailed = useTweakStore((s) => s.error !== null);

  // Puts the given controls back to what the registry holds now; answers
  // what was read, or null when a later read took over.
  const { reload } = statusRead;
  const readControls = useCallback(
    async (bindings: readonly TweakBinding[]): Promise<Statuses | null> => {
      const now = await reload();
      if (now === null) return null;
      setEdits((prev) => {
        const left = { ...prev };
        for (const b of bindings) delete left[b.field];
        return left;
      });
      return now;
    },
    [reload],
  );

  const set = <K extends ControlField>(field: K, value: Controls[K]) => setEdits((e) => ({ ...e, [field]: value }));

  const runPlan = async (plan: SavePlan, subject: string) => {
    const byId = new Map(plan.steps.map((s) => [s.binding.tweakId, s]));
    return runTweaks(
      plan.steps.map((s) => s.binding.tweakId),
      (id) => byId.get(id)!.action === 'apply',
      { stopOnFailure: true, subject },
    );
  };

  const save = async (bindings: readonly TweakBinding[], title: string, done: string, what: string) => {
    if (saving) return;
    setSaving(true);
    try {
      const plan = planSave(bindings, controls, statuses, read);
      if (changesNothing(plan)) {
        notify('info', 'Nothing Changed', `No ${what} setting was changed here, so nothing was written`);
        return;
      }
      const subject = `${capitalised(what)} Settings`;
      const run = await runPlan(plan, subject);
      if (reportDeclined(run, subject)) return;
      if (run.failed > 0 || run.readError !== null) notify('error', 'Save Failed', run.firstError ?? run.readError ?? 'Unknown error');
      else notify(plan.notWritten.length > 0 ? 'warning' : 'success', title, savedMessage(done, plan));
      await readControls(bindings);
    } finally {
      setSaving(false);
    }
  };

  // The FPS preset changes one thing only: pointer precision off.
  const applyFix = async () => {
    if (saving) return;
    const precision = bindingOf('pointerPrecision')!;
    const status = statuses[precision.tweakId];
    if (status && status.current === status.recommended) {
      notify('info', 'Mouse Fix', 'Enhance Pointer Precision is already off');
      return;
    }
    setSaving(true);
    try {
      const run = await runTweaks([precision.tweakId], true, { stopOnFailure: true, subject: 'Mouse Fix' });
      if (reportDeclined(run, 'Mouse Fix')) return;
      if (run.inPlace > 0) notify('info', 'Mouse Fix', 'Enhance Pointer Precision is already off');
      else if (run.applied === 0) notify('error', 'Save Failed', run.firstError ?? run.readError ?? 'Enhance Pointer Precision cannot be changed here');
      else notify('success', 'Mouse Fix Applied', 'Enhance Pointer Precision turned off');
      await readControls([precision]);
    } finally {
      setSaving(false);
    }
  };

  // Every setting of the page that is not at a Windows default goes back
  // to it, and the controls then show what the registry holds. What to
  // restore is read afresh, not taken from when the page opened: another
  // program (or Windows itself) may have changed a value since. The edits
  // not yet saved stay until the reset is confirmed: Cancel leaves the page
  // as it was.
  const reset = async () => {
    if (resetting) return;
    setResetting(true);
    try {
      const before = await reload();
      if (!before) return;
      const named = notAtDefault(ALL_BINDINGS, before);
      if (named.length === 0) {
        notify('info', 'Reset Complete', 'Mouse and keyboard settings already are at Windows defaults');
        return;
      }
      const question = `Reset all mouse and keyboard settings to Windows defaults?\n\nThis restores: ${named.map((b) => b.label).join(', ')}`;
      if (!(await askConfirm(question))) return;
      // Read once more: only what still differs, of what was named, is written.
      const now = await readControls(ALL_BINDINGS);
      if (!now) return;
      const changed = notAtDefault(named, now).map((b) => b.tweakId);
      const run = await runTweaks(changed, false, { stopOnFailure: true, subject: 'Mouse and Keyboard Reset' });
      if (run.failed > 0 || run.readError !== null) notify('error', 'Reset Failed', run.firstError ?? run.readError ?? 'Unknown error');
      else if (changed.length === 0) notify('info', 'Reset Complete', 'Mouse and keyboard settings already are at Windows defaults');
      else notify('success', 'Reset Complete', 'Mouse and keyboard settings restored to Windows defaults');
      if (changed.length > 0) await readControls(ALL_BINDINGS);
    } finally {
      setResetting(false);
    }
  };

  const control = (field: ControlField) => {
    const b = bindingOf(field)!;
    const status = statuses[b.tweakId];
    const seen = read[field];
    const untouchedGuess = seen?.guessed === true && controls[field] === seen.value;
    const note = loading ? undefined : !status ? 'Not available: the current value could not be read' : untouchedGuess ? `Reads ${seen.current}; left as it is unless changed here` : undefined;
    if (b.kind === 'slider') {
      // A slider shows the registry's value; what can be written is the
      // tweak's one value or the default, through its own button.
      return (
        <SliderRow
          key={field}
          label={b.label}
          line={b.line}
          min={b.min}
          max={b.max}
          step={b.step}
          unit={b.unit}
          value={controls[field] as number}
          note={loading ? undefined : untouchedGuess ? note : sliderReason(b, status)}
        >
          {!loading && status && (
            <TweakRow
              bare
              hideRead
              compact
              entry={{ id: b.tweakId, name: b.label, description: b.line ?? '' }}
              catalogue={catalogue}
              applyLabel="Set Recommended"
              restoreLabel="Restore Default"
              appliedText={(e) => `${e.name} set to the recommended value`}
              restoredText={(e, windowsDefault) => `${e.name} restored to its ${windowsDefault}`}
              titles={{ applied: 'Mouse & Keyboard', restored: 'Mouse & Keyboard' }}
              onSwitched={() => void readControls([b])}
            />
          )}
        </SliderRow>
      );
    }
    return (
      <SwitchRow
        key={field}
        label={b.label}
        line={b.line}
        checked={controls[field] as boolean}
        // Not while a save runs: its read-back would overwrite the change.
        disabled={loading || saving || !status}
        note={note}
        onChange={(v) => set(field, v as never)}
      />
    );
  };

  const saveButton = (label: string, onClick: () => void) => (
    <button type="button" className="kesta-btn-primary w-full py-3" disabled={saving || loading} onClick={onClick}>
      {saving ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Save className="h-4 w-4" aria-hidden />}
      {saving ? 'Saving...' : label}
    </button>
  );

  return (
    <div className="space-y-6">
      <PageHeader
        title="Mouse & Keyboard"
        subtitle="Fine-tune input devices for precision and speed"
        actions={
          <button type="button" className="kesta-btn-secondary" onClick={() => void reset()} disabled={resetting}>
            <RotateCcw className={clsx('h-4 w-4', resetting && 'animate-spin')} aria-hidden />
            Reset to Defaults
          </button>
        }
      />
      <Tabs tabs={TABS} active={activeTab} onChange={setActiveTab} label="Input devices" />
      {loading && <Spinner label="Reading mouse and keyboard settings" className="py-4" />}

      {!loading && catalogueFailed && activeTab !== 'gaming' && <CatalogueFailure onRetry={reload} />}

      {activeTab === 'mouse' && !catalogueFailed && (
        <MouseTab
          control={control}
          controls={controls}
          set={set}
          fixDisabled={saving || loading}
          onApplyFix={() => void applyFix()}
          saveButton={saveButton('Save Mouse Settings', () => void save(MOUSE_BINDINGS, 'Mouse Settings Saved', 'Mouse configuration applied', 'mouse'))}
        />
      )}

      {activeTab === 'keyboard' && !catalogueFailed && (
        <KeyboardTab
          control={control}
          saveButton={saveButton('Save Keyboard Settings', () => void save(KEYBOARD_BINDINGS, 'Keyboard Settings Saved', 'Keyboard configuration applied', 'keyboard'))}
        />
      )}

      {activeTab === 'gaming' && <GamingTab />}
    </div>
  );
}
