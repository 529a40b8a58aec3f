import { Target } from 'lucide-react';
import { type ReactNode } from 'react';
import { POLLING_RATES, type ControlField, type Controls } from '../MouseKeyboard.data';
import { Card, SliderRow, SwitchRow } from './rows';

export default function MouseTab({
  control,
  controls,
  set,
  fixDisabled,
  onApplyFix,
  saveButton,
}: {
  // The row of one setting read from the registry.
  control: (field: ControlField) => ReactNode;
  controls: Controls;
  set: <K extends ControlField>(field: K, value: Controls[K]) => void;
  fixDisabled: boolean;
  onApplyFix: () => void;
  saveButton: ReactNode;
}) {
  return (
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
            <button type="button" className="kesta-btn-primary" disabled={fixDisabled} onClick={onApplyFix}>
              <Target className="h-4 w-4" aria-hidden />
              Apply Fix
            </button>
          </Card>
        </div>
      </div>
      {saveButton}
    </div>
  );
}
