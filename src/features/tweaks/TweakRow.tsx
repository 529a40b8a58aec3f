import clsx from 'clsx';
import { Key, RotateCcw, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { notify } from '../../components/kit/notify';
import { useBusy } from '../../components/kit/useBusyIds';
import RiskBadge from '../../components/ui/RiskBadge';
import Switch from '../../components/ui/Switch';
import { useAppStore } from '../../store/appStore';
import { ALREADY_APPLIED_TITLE, ALREADY_AT_DEFAULT_TITLE, controlState, switchTweak, type SwitchOutcome } from './tweakStore';
import {
  adminBlocked,
  AT_WINDOWS_DEFAULT,
  defaultIsRecommended,
  NOT_AVAILABLE,
  windowsDefaultText,
  withCatalogueFacts,
  type Catalogue,
  type EntryFacts,
} from './tweakRules';

// A page's entry for a tweak: what it changes is the catalogue tweak of the
// same id (or the one it is an alias of), and its name, description, risk,
// rights and restart are the catalogue's. The page declares those only for
// an entry the catalogue lacks; its category is the page's own grouping.
export interface TweakEntry extends EntryFacts {
  id: string;
  category?: string;
  // Why an entry the catalogue lacks cannot be used here, where the general
  // reason would not be the whole truth (another road changes the setting).
  unavailable?: string;
}

// An entry as a row shows it, with the catalogue's facts in place.
export type ShownEntry = TweakEntry & { name: string; description: string };

export interface NoticeTitles {
  applied: string;
  restored: string;
  applyFailed: string;
  restoreFailed: string;
}

const DEFAULT_TITLES: NoticeTitles = { applied: 'Applied', restored: 'Reverted', applyFailed: 'Failed', restoreFailed: 'Failed' };

export const NEEDS_ADMIN = 'Needs administrator rights: restart Quillbright as administrator.';

export interface TweakRowProps {
  entry: TweakEntry;
  catalogue: Catalogue;
  // A switch (on: applied) instead of an Apply / Restore button.
  variant?: 'button' | 'switch';
  icon?: LucideIcon;
  // The icon tile's background and border, and the icon's colour (accent by
  // default), e.g. to tint it by risk.
  iconTint?: { surface: string; text: string };
  // Small buttons and the category and risk badges.
  compact?: boolean;
  restoreLabel?: string;
  applyLabel?: string;
  // The button of a switch entry that can only be turned on.
  turnOnLabel?: string;
  // A busy mark shared with other controls of the same tweak, so that none
  // of them sends while one is running.
  guard?: { busy: boolean; run: (work: () => Promise<void>) => Promise<unknown> };
  // Leaves out the line with the value read from the registry.
  hideRead?: boolean;
  // Told after every answer, e.g. to say a restart is needed.
  onSwitched?: (entry: ShownEntry, on: boolean, outcome: SwitchOutcome) => void;
  // Notices after a confirmed change; the defaults name the entry, and a
  // restore's says what it wrote. A restore's text is given that value as
  // "Windows default (value)".
  appliedText?: (entry: ShownEntry) => string;
  restoredText?: (entry: ShownEntry, windowsDefault: string) => string;
  // Notice titles; by default "Applied", "Reverted" and "Failed".
  titles?: Partial<NoticeTitles>;
  children?: ReactNode;
  // Drawn under the whole row at its full width (e.g. expanded details), so
  // the row's icon and control keep their place beside its text.
  details?: ReactNode;
  className?: string;
  // Only the control and what it says, for a card that shows the entry's
  // name and description itself.
  bare?: boolean;
  // Where a bare control sits: first with its lines under it ("stack"),
  // last under its lines ("foot", so that cards of one row line their
  // controls up along their bottoms), or as the last cell of the caller's
  // grid row with the lines under the row's text ("cell", so that the
  // controls of a list line up along its right edge), or first with all of
  // it aligned to the right ("side", at the end of a flex row).
  place?: 'stack' | 'foot' | 'cell' | 'side';
  // The row's test id, when a page names its rows its own way.
  testId?: string;
}

// The state beside a switch entry's control: on at the Windows default
// says so, since nothing here can turn it off again.
function oneWayState(atDefault: boolean, applied: boolean): string {
  if (atDefault) return 'Enabled (Windows default)';
  return applied ? 'Enabled' : 'Disabled';
}

// The one tweak row of every page: name, badges and one control that tells
// the truth. An entry the catalogue lacks is shown disabled as "Not
// available" and sends nothing; a tweak whose Windows default is its
// recommended value offers no Restore; the control is busy from the click to
// the answer, so a double click sends one command.
export default function TweakRow({
  entry: pageEntry,
  catalogue,
  variant = 'button',
  icon: Icon,
  iconTint,
  compact,
  restoreLabel = 'Revert',
  applyLabel = 'Apply',
  turnOnLabel = 'Turn On',
  guard,
  hideRead,
  onSwitched,
  appliedText = (e) => e.name,
  restoredText = (e, windowsDefault) => `${e.name} restored to its ${windowsDefault}`,
  titles,
  children,
  details,
  className,
  bare,
  place = 'stack',
  testId,
}: TweakRowProps) {
  const isAdmin = useAppStore((s) => s.isAdmin);
  const entry = withCatalogueFacts(pageEntry, catalogue);
  const own = useBusy();
  const { busy, run } = guard ?? own;
  const title = { ...DEFAULT_TITLES, ...titles };
  const state = controlState(catalogue, entry.id);
  const applied = state.kind === 'restore' || state.kind === 'at-default';
  const blocked = adminBlocked(isAdmin, entry.requiresAdmin, state.kind !== 'unavailable' ? state.tweak : null);
  const unavailableWhy = state.kind === 'unavailable' ? pageEntry.unavailable ?? state.reason : null;
  const why = unavailableWhy ?? (state.kind === 'at-default' ? AT_WINDOWS_DEFAULT : blocked ? NEEDS_ADMIN : null);

  const restoredTo = state.kind === 'restore' ? windowsDefaultText(state.tweak) : null;
  // Windows' default is the recommended value, so no command turns the
  // setting back off: a switch would look stuck once on. It is a button that
  // turns it on, with the state beside it.
  const oneWay = variant === 'switch' && state.kind !== 'unavailable' && defaultIsRecommended(state.tweak);
  const change = (on: boolean) =>
    run(async () => {
      // A high-risk apply asks first (switchTweak); Cancel there is no failure.
      const outcome = await switchTweak(entry.id, on);
      if (outcome.declined) return;
      // A change that found its value in place wrote nothing; its notice
      // says so in the command's words, whatever the page calls a change.
      if (outcome.ok && outcome.already) {
        notify('info', on ? ALREADY_APPLIED_TITLE : ALREADY_AT_DEFAULT_TITLE, outcome.message);
      } else if (outcome.ok) {
        if (on) notify('success', title.applied, appliedText(entry));
        else notify('success', title.restored, restoredText(entry, restoredTo ?? ''));
      } else {
        notify('error', on ? title.applyFailed : title.restoreFailed, outcome.message);
      }
      onSwitched?.(entry, on, outcome);
    });

  let control: ReactNode;
  if (state.kind === 'unavailable') {
    control =
      variant === 'switch' ? (
        <Switch checked={false} onChange={() => undefined} label={`${entry.name}: ${NOT_AVAILABLE}`} disabled />
      ) : (
        <button type="button" className={clsx('kesta-btn-secondary', compact && 'kesta-btn-sm')} disabled title={unavailableWhy ?? undefined}>
          {NOT_AVAILABLE}
        </button>
      );
  } else if (variant === 'switch' && !oneWay) {
    control = (
      <Switch
        checked={applied}
        onChange={(next) => void change(next)}
        label={entry.name}
        disabled={blocked}
        busy={busy}
      />
    );
  } else if (state.kind === 'at-default' && !oneWay) {
    control = (
      <span className="kesta-badge-success" data-testid="at-default">
        {AT_WINDOWS_DEFAULT}
      </span>
    );
  } else {
    // Without the rights neither way works: Windows refuses the restore as
    // it refuses the apply, so both are disabled with the reason.
    const label = oneWay ? turnOnLabel : applied ? restoreLabel : applyLabel;
    control = (
      <button
        type="button"
        className={clsx(applied ? 'kesta-btn-secondary' : 'kesta-btn-primary', compact && 'kesta-btn-sm', 'whitespace-nowrap')}
        disabled={blocked || busy || (oneWay && applied)}
        aria-busy={busy || undefined}
        title={blocked ? NEEDS_ADMIN : oneWay && applied ? AT_WINDOWS_DEFAULT : restoredTo ?? undefined}
        onClick={() => void change(oneWay || !applied)}
        aria-label={`${label} ${entry.name}`}
      >
        {label}
      </button>
    );
  }

  const note = why && state.kind !== 'at-default' && (
    <p className="mt-0.5 text-body-sm text-kesta-warning" data-testid="row-why">
      {why}
    </p>
  );

  if (bare) {
    const stateWord = variant === 'switch' && (
      <span className={clsx('min-w-0 text-body-sm text-kesta-text-muted', place === 'cell' && 'whitespace-nowrap')} data-testid="row-state">
        {state.kind === 'unavailable' ? NOT_AVAILABLE : oneWayState(state.kind === 'at-default', applied)}
      </span>
    );
    const restoreTarget = restoredTo !== null && variant === 'button' && (
      <p className="text-body-xs text-kesta-text-dim" data-testid="restore-target">
        Restore writes the {restoredTo}
      </p>
    );
    const read = state.kind !== 'unavailable' && !hideRead && (
      <p className="text-body-xs text-kesta-text-dim" data-testid="row-read">
        Read from the registry: {state.tweak.current_value}
      </p>
    );
    const marks = { 'data-tweak-row': entry.id, 'data-applied': applied, 'data-state': state.kind, 'data-risk': entry.risk };
    if (place === 'cell') {
      // The state word stands left of the control, so the controls of every
      // row end on one line whatever the word.
      return (
        <>
          <div className="flex items-center justify-end gap-3 justify-self-end" {...marks}>
            {stateWord}
            {control}
          </div>
          {(restoreTarget || read || note) && (
            <div className="col-start-2 col-end-[-1]">
              {restoreTarget}
              {read}
              {note}
            </div>
          )}
        </>
      );
    }
    const controlRow = (
      // A state word that wraps keeps the control on the row's last line, so
      // that controls at the foot of cards stay on one line.
      <div className={clsx('flex gap-3', place === 'foot' ? 'items-end' : 'items-center', place === 'side' && 'justify-end')}>
        {control}
        {stateWord}
      </div>
    );
    return (
      <div className={clsx('space-y-1', place === 'side' && 'flex flex-col items-end text-right', className)} {...marks}>
        {place === 'foot' ? (
          <>
            {restoreTarget}
            {read}
            {note}
            {controlRow}
          </>
        ) : (
          <>
            {controlRow}
            {restoreTarget}
            {read}
            {note}
          </>
        )}
      </div>
    );
  }

  return (
    <li
      className={clsx('flex items-center gap-4 rounded-xl border bg-kesta-bg/40 p-3', details !== undefined && 'flex-wrap gap-y-0', className)}
      data-testid={testId ?? `tweak-row-${entry.id}`}
      data-tweak-row={entry.id}
      data-applied={applied}
      data-state={state.kind}
      data-risk={entry.risk}
      data-busy={busy}
    >
      {Icon && (
        <span
          className={clsx('flex h-9 w-9 shrink-0 items-center justify-center rounded-lg', iconTint ? ['border', iconTint.surface] : 'bg-kesta-accent/10')}
          data-testid="row-icon"
        >
          <Icon className={clsx('h-4 w-4', iconTint ? iconTint.text : 'text-kesta-accent')} aria-hidden />
        </span>
      )}
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <span className="font-medium">{entry.name}</span>
          {compact && entry.category && <span className="kesta-badge-info">{entry.category}</span>}
          {compact && entry.risk && <RiskBadge risk={entry.risk} />}
          {entry.requiresAdmin && (
            <span className="kesta-badge-warning gap-1">
              <Key className="h-3 w-3" aria-hidden />
              Admin
            </span>
          )}
          {entry.requiresRestart && (
            <span className="kesta-badge-info gap-1">
              <RotateCcw className="h-3 w-3" aria-hidden />
              Restart
            </span>
          )}
        </div>
        <p className="mt-0.5 text-body-sm text-kesta-text-muted">{entry.description}</p>
        {note}
        {children}
      </div>
      <div className="flex shrink-0 flex-col items-end gap-1">
        {control}
        {oneWay && (
          <span className="text-body-sm text-kesta-text-muted" data-testid="row-state">
            {oneWayState(state.kind === 'at-default', applied)}
          </span>
        )}
        {restoredTo !== null && variant === 'button' && (
          <span className="text-body-xs text-kesta-text-dim" data-testid="restore-target">
            Restore writes the {restoredTo}
          </span>
        )}
        {variant === 'switch' && state.kind === 'unavailable' && <span className="kesta-badge-dim">{NOT_AVAILABLE}</span>}
      </div>
      {details !== undefined && <div className="min-w-0 basis-full">{details}</div>}
    </li>
  );
}

// A card of tweak rows with the count of applied entries among those that
// exist.
export function TweakList({
  title,
  entries,
  catalogue,
  ...rowProps
}: { title: string; entries: readonly TweakEntry[]; catalogue: Catalogue } & Omit<TweakRowProps, 'entry' | 'catalogue'>) {
  const available = entries.filter((e) => controlState(catalogue, e.id).kind !== 'unavailable');
  const applied = available.filter((e) => {
    const k = controlState(catalogue, e.id).kind;
    return k === 'restore' || k === 'at-default';
  });
  return (
    <section className="kesta-card" aria-label={title}>
      <div className="mb-4 flex items-center justify-between gap-4">
        <h2 className="text-heading-md font-semibold">{title}</h2>
        <span className="text-body-sm text-kesta-text-muted" data-testid="applied-count">
          {applied.length} of {available.length} applied
        </span>
      </div>
      <ul className="space-y-2">
        {entries.map((entry) => (
          <TweakRow key={entry.id} entry={entry} catalogue={catalogue} {...rowProps} />
        ))}
      </ul>
    </section>
  );
}
