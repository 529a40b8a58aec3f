import clsx from 'clsx';
import { Battery, ChevronDown, Copy, Cpu, Download, Gamepad2, Monitor, Settings, Trash2, Zap, type LucideIcon } from 'lucide-react';
import { NOT_AVAILABLE_REASON } from '../../features/tweaks/tweakRules';
import { counted } from '../../lib/format';
import type { Profile, ProfileIcon } from '../../features/profiles/profiles.data';

const ICONS: Record<ProfileIcon, LucideIcon> = { Zap, Gamepad2, Monitor, Cpu, Settings, Battery };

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

// Names and ids are the user's own text: a long one is cut with its full
// text on hover, never widening the page.
export default function ProfileCard({ profile: p, expanded, onToggle, canApply, available, applying, duplicating, onApply, onDuplicate, onExport, onDelete }: ProfileCardProps) {
  const Icon = ICONS[p.icon] ?? Gamepad2;
  const why = !canApply ? 'Requires administrator privileges' : available === 0 ? NOT_AVAILABLE_REASON : undefined;
  return (
    <article className="kesta-card-sm min-w-0" aria-label={p.name} data-testid={`profile-${p.id}`}>
      <div className="flex items-center gap-3">
        <button type="button" className="flex min-w-0 flex-1 items-center gap-4 text-left" aria-expanded={expanded} onClick={onToggle}>
          <span className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
            <Icon className="h-6 w-6 text-kesta-accent" aria-hidden />
          </span>
          <span className="min-w-0 flex-1">
            <span className="flex min-w-0 flex-wrap items-center gap-2">
              <span className="min-w-0 max-w-full truncate font-semibold" title={p.name} data-testid="profile-name">
                {p.name}
              </span>
              {p.isBuiltIn ? <span className="kesta-badge-accent">Built-in</span> : <span className="kesta-badge-info">Custom</span>}
            </span>
            <span className="block truncate text-body-sm text-kesta-text-muted" title={p.description}>
              {p.description}
            </span>
            <span className="block text-xs text-kesta-text-dim">
              {counted(p.tweaks.length, 'tweak')}{available !== null && `, ${available} available`}
              {/* Only a stored profile has a date of its own: a built-in is part of the program. */}
              {!p.isBuiltIn && ` • Updated ${new Date(p.updatedAt).toLocaleDateString()}`}
            </span>
          </span>
        </button>
        <button
          type="button"
          className="kesta-btn-primary kesta-btn-sm shrink-0"
          disabled={why !== undefined || available === null || applying}
          aria-busy={applying || undefined}
          title={why}
          onClick={onApply}
          aria-label={`Apply ${p.name}`}
        >
          <Zap className="h-3.5 w-3.5" aria-hidden />
          {available === 0 ? 'Not available' : 'Apply'}
        </button>
        <button type="button" className="kesta-btn-ghost shrink-0 p-2" onClick={onToggle} aria-label={expanded ? `Collapse ${p.name}` : `Expand ${p.name}`}>
          <ChevronDown className={clsx('h-4 w-4 transition-transform', expanded && 'rotate-180')} aria-hidden />
        </button>
      </div>
      {expanded && (
        <div className="mt-4 space-y-4 border-t pt-4">
          <div className="flex flex-wrap gap-2">
            {p.tweaks.slice(0, 8).map((id, i) => (
              <span key={`${id}-${i}`} className="kesta-badge-dim max-w-full truncate font-mono" title={id}>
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
