import clsx from 'clsx';
import { motion } from 'framer-motion';
import { Gamepad2, Keyboard, Loader2, MousePointer2, RotateCcw, Save, Target } from 'lucide-react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useLatestRequest } from '../api/latestRequest';
import { notify } from '../components/kit/notify';
import TweakRow from '../features/tweaks/TweakRow';
import { loadTweaks, runTweaks, useTweakStore } from '../features/tweaks/tweakStore';
import PageHeader from '../components/ui/PageHeader';
import Spinner from '../components/ui/Spinner';
import Switch from '../components/ui/Switch';
import Tabs, { type TabItem } from '../components/ui/Tabs';
import { askConfirm } from '../lib/dialogs';
import type { TweakStatus } from '../api/types';
import {
  ALL_BINDINGS,
  GAMING_SUGGESTIONS,
  INITIAL_CONTROLS,
  KEYBOARD_BINDINGS,
  MOUSE_BINDINGS,
  POLLING_RATES,
  bindingOf,
  type ControlField,
  type Controls,
  type TweakBinding,
} from './MouseKeyboard.data';
import {
  changesNothing,
  controlFromStatus,
  notAtDefault,
  planSave,
  savedMessage,
  sliderReason,
  statusOf,
  type ReadControl,
  type SavePlan,
} from './MouseKeyboard.logic';

type Tab = 'mouse' | 'keyboard' | 'gaming';

const TABS: readonly TabItem<Tab>[] = [
  { id: 'mouse', label: 'Mouse', icon: MousePointer2 },
  { id: 'keyboard', label: 'Keyboard', icon: Keyboard },
  { id: 'gaming', label: 'Gaming Input', icon: Gamepad2 },
];

type Statuses = Partial<Record<string, TweakStatus | null>>;
type ReadMap = Partial<Record<ControlField, ReadControl>>;

export default function MouseKeyboard() {
  const [activeTab, setActiveTab] = useState<Tab>('mouse');
  const [controls, setControls] = useState<Controls>(INITIAL_CONTROLS);
  const [statuses, setStatuses] = useState<Statuses>({});
  const [read, setRead] = useState<ReadMap>({});
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [resetting, setResetting] = useState(false);
  const reads = useLatestRequest();
  const catalogue = useTweakStore((s) => s.catalogue);

  // Puts the given controls back to what the registry holds now; answers
  // what was read, or null when a later read took over.
  const readControls = useCallback(
    async (bindings: readonly TweakBinding[]): Promise<Statuses | null> => {
      // One read of the live catalogue gives every control's value.
      const request = reads.begin();
      await loadTweaks();
      if (!request.isCurrent()) return null;
      const { catalogue } = useTweakStore.getState();
      const replies = bindings.map((b) => statusOf(catalogue.get(b.tweakId)));
      const nextStatuses: Statuses = {};
      const nextRead: ReadMap = {};
      const nextValues: Partial<Controls> = {};
      bindings.forEach((b, i) => {
        const s = replies[i];
        nextStatuses[b.tweakId] = s;
        if (s) {
          const seen = controlFromStatus(b, s);
          nextRead[b.field] = seen;
          (nextValues as Record<string, unknown>)[b.field] = seen.value;
        } else {
          (nextRead as Record<string, unknown>)[b.field] = undefined;
        }
      });
      setStatuses((prev) => ({ ...prev, ...nextStatuses }));
      setRead((prev) => ({ ...prev, ...nextRead }));
      setControls((prev) => ({ ...prev, ...nextValues }));
      return nextStatuses;
    },
    [reads],
  );

  useEffect(() => {
    void readControls(ALL_BINDINGS).then((current) => {
      if (current) setLoading(false);
    });
  }, [readControls]);

  const set = <K extends ControlField>(field: K, value: Controls[K]) => setControls((c) => ({ ...c, [field]: value }));

  const runPlan = async (plan: SavePlan) => {
    const byId = new Map(plan.steps.map((s) => [s.binding.tweakId, s]));
    return runTweaks(
      plan.steps.map((s) => s.binding.tweakId),
      (id) => byId.get(id)!.action === 'apply',
      { stopOnFailure: true },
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
      const run = await runPlan(plan);
      if (run.failed > 0) notify('error', 'Save Failed', run.firstError ?? 'Unknown error');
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
      const run = await runTweaks([precision.tweakId], true, { stopOnFailure: true });
      if (run.failed > 0 || run.skipped > 0) notify('error', 'Save Failed', run.firstError ?? 'Enhance Pointer Precision cannot be changed here');
      else notify('success', 'Mouse Fix Applied', 'Enhance Pointer Precision turned off');
      await readControls([precision]);
    } finally {
      setSaving(false);
    }
  };

  // Every setting of the page that is not at a Windows default goes back
  // to it, and the controls then show what the registry holds. What to
  // restore is read afresh, not taken from when the page opened: another
  // program (or Windows itself) may have changed a value since.
  const reset = async () => {
    if (resetting) return;
    setResetting(true);
    try {
      const before = await readControls(ALL_BINDINGS);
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
      const run = await runTweaks(changed, false, { stopOnFailure: true });
      if (run.failed > 0) notify('error', 'Reset Failed', run.firstError ?? 'Unknown error');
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
              restoredText={(e) => `${e.name} restored to the Windows default`}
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

      {activeTab === 'mouse' && (
        <div className="space-y-4">
          <div className="kesta-grid-2">
            <Card title="Pointer Settings">
              {(['sensitivity', 'doubleClickSpeed', 'scrollSpeed', 'pointerPrecision', 'swapButtons', 'pointerTrail', 'hidePointerWhileTyping'] as const).map(
                control,
              )}
            </Card>
            <div className="space-y-4">
              <Card title="Gaming Mouse" line="Set these in your mouse's own software: Quillbright does not read or send them.">
                <SliderRow label="DPI" min={100} max={16000} step={100} unit=" DPI" value={controls.dpi} onChange={(v) => set('dpi', v)} />
                <label className="block space-y-1.5">
                  <span className="text-body-sm font-medium">Polling Rate</span>
                  <select className="kesta-input" value={controls.pollingRate} onChange={(e) => set('pollingRate', Number(e.target.value))}>
                    {POLLING_RATES.map((r) => (
                      <option key={r} value={r}>
                        {r} Hz
                      </option>
                    ))}
                  </select>
                </label>
                <SwitchRow
                  label="Raw Input"
                  line="Bypass Windows acceleration entirely in games"
                  checked={controls.rawInput}
                  onChange={(v) => set('rawInput', v)}
                />
              </Card>
              <Card title="Mouse Fix Preset" line="1:1 movement, no acceleration, raw input — ideal for FPS games">
                <p className="text-xs text-kesta-text-muted">Turns Enhance Pointer Precision off and changes nothing else.</p>
                <button type="button" className="kesta-btn-primary" disabled={saving || loading} onClick={() => void applyFix()}>
                  <Target className="h-4 w-4" aria-hidden />
                  Apply Fix
                </button>
              </Card>
            </div>
          </div>
          {saveButton('Save Mouse Settings', () => void save(MOUSE_BINDINGS, 'Mouse Settings Saved', 'Mouse configuration applied', 'mouse'))}
        </div>
      )}

      {activeTab === 'keyboard' && (
        <div className="space-y-4">
          <div className="kesta-grid-2">
            <Card title="Typing Behavior">{(['repeatDelay', 'repeatRate', 'numLockOnStartup'] as const).map(control)}</Card>
            <Card title="Accessibility Features">{(['filterKeys', 'stickyKeys', 'toggleKeys'] as const).map(control)}</Card>
          </div>
          <section className="kesta-card">
            {saveButton('Save Keyboard Settings', () => void save(KEYBOARD_BINDINGS, 'Keyboard Settings Saved', 'Keyboard configuration applied', 'keyboard'))}
          </section>
        </div>
      )}

      {activeTab === 'gaming' && (
        <div className="space-y-4">
          <section className="kesta-card border-kesta-accent/30 bg-kesta-accent/5" aria-label="Competitive Input Latency">
            <h2 className="font-semibold">Competitive Input Latency</h2>
            <p className="text-body-sm text-kesta-text-muted">
              These settings minimize the delay between your hand and what happens on screen. Combined with a 1000Hz polling rate,
              they can reduce input latency by 2-8ms.
            </p>
            <p className="mt-2 text-xs text-kesta-text-dim">A checklist of suggestions: the switches show what is suggested, not this PC's state.</p>
          </section>
          <div className="kesta-grid-2">
            {GAMING_SUGGESTIONS.map((g, index) => (
              <motion.div
                key={g.id}
                className="kesta-card-sm flex items-center gap-4"
                initial={{ opacity: 0, y: 6 }}
                animate={{ opacity: 1, y: 0 }}
                transition={{ delay: index * 0.05 }}
              >
                <div className="min-w-0 flex-1">
                  <p className="font-medium">{g.name}</p>
                  <p className="text-body-sm text-kesta-text-muted">{g.line}</p>
                </div>
                <Switch checked={g.state} label={`${g.name} (suggested ${g.state ? 'on' : 'off'})`} disabled onChange={() => undefined} />
              </motion.div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}

function Card({ title, line, children }: { title: string; line?: string; children: ReactNode }) {
  return (
    <section className="kesta-card space-y-4" aria-label={title}>
      <div>
        <h2 className="text-heading-md font-semibold">{title}</h2>
        {line && <p className="text-body-sm text-kesta-text-muted">{line}</p>}
      </div>
      {children}
    </section>
  );
}

interface SliderRowProps {
  label: string;
  line?: string;
  min: number;
  max: number;
  step: number;
  unit: string;
  value: number;
  note?: string;
  // Without it the slider is read-only and shows the value as it stands.
  onChange?: (value: number) => void;
  children?: ReactNode;
}

function SliderRow({ label, line, min, max, step, unit, value, note, onChange, children }: SliderRowProps) {
  return (
    <div className="space-y-1.5">
      <div className="flex items-center justify-between gap-3">
        <span className="text-body-sm font-medium">{label}</span>
        <span className="font-mono text-body-sm text-kesta-accent" data-testid={`value-${label}`}>
          {value}
          {unit}
        </span>
      </div>
      {line && <p className="text-xs text-kesta-text-muted">{line}</p>}
      <input
        type="range"
        className="w-full accent-kesta-accent"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        disabled={!onChange}
        aria-readonly={!onChange || undefined}
        onChange={onChange ? (e) => onChange(Number(e.target.value)) : undefined}
        readOnly={!onChange}
      />
      {note && (
        <p className="text-xs text-kesta-text-muted" data-testid={`note-${label}`}>
          {note}
        </p>
      )}
      {children}
    </div>
  );
}

interface SwitchRowProps {
  label: string;
  line?: string;
  checked: boolean;
  disabled?: boolean;
  note?: string;
  onChange: (value: boolean) => void;
}

function SwitchRow({ label, line, checked, disabled, note, onChange }: SwitchRowProps) {
  return (
    <div className="flex items-start justify-between gap-4">
      <div className="min-w-0">
        <p className="text-body-sm font-medium">{label}</p>
        {line && <p className="text-xs text-kesta-text-muted">{line}</p>}
        {note && <p className="text-xs text-kesta-warning">{note}</p>}
      </div>
      <Switch checked={checked} label={label} disabled={disabled} onChange={onChange} />
    </div>
  );
}
