import clsx from 'clsx';
import { motion } from 'framer-motion';
import { Gamepad2, Shield, Trash2, User, type LucideIcon } from 'lucide-react';
import { DEBLOAT_PRESETS, type BloatwareItem, type DebloatPreset, type PresetIcon } from '../WindowsDebloat.data';
import { presetSelection } from '../WindowsDebloat.logic';

export default function PresetsTab({
  presetBase,
  loading,
  onUse,
}: {
  // The list the presets tick from: the one shown, or the fixed list before it is.
  presetBase: BloatwareItem[];
  loading: boolean;
  onUse: (preset: DebloatPreset) => void;
}) {
  return (
    <div className="kesta-grid-2">
      {DEBLOAT_PRESETS.map((preset, index) => {
        const Icon = PRESET_ICONS[preset.icon];
        const picked = presetSelection(presetBase, preset);
        return (
          <motion.section
            key={preset.id}
            initial={{ opacity: 0, y: 6 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: index * 0.1 }}
            className={clsx('kesta-card space-y-3', preset.recommended && 'ring-2 ring-kesta-accent')}
            aria-label={preset.name}
          >
            <div className="flex items-start gap-3">
              <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
                <Icon className="h-5 w-5 text-kesta-accent" aria-hidden />
              </span>
              <div className="min-w-0 flex-1">
                <div className="flex flex-wrap items-center gap-2">
                  <h2 className="font-semibold">{preset.name}</h2>
                  {preset.recommended && <span className="kesta-badge-accent">Recommended</span>}
                </div>
                <p className="text-xs text-kesta-text-muted" data-testid={`preset-count-${preset.id}`}>
                  {picked.length} apps selected
                </p>
              </div>
            </div>
            <p className="text-body-sm text-kesta-text-muted">{preset.description}</p>
            <div className="flex flex-wrap gap-1.5">
              {picked
                .slice(0, 5)
                .map((a) => (
                  <span key={a.id} className="kesta-badge-info">
                    {a.name}
                  </span>
                ))}
              {picked.length > 5 && (
                <span className="kesta-badge-dim">+{picked.length - 5} more</span>
              )}
            </div>
            {/* A preset only ticks apps in the list, which needs no rights;
                the removal says itself what it needs. */}
            <button type="button" className="kesta-btn-primary w-full" disabled={loading} onClick={() => onUse(preset)}>
              Apply Preset
            </button>
          </motion.section>
        );
      })}
    </div>
  );
}

const PRESET_ICONS: Record<PresetIcon, LucideIcon> = { Shield, Gamepad2, Trash2, User };
