import { registryValueText } from '../../lib/format';

export const RESTORE_POINT_PROMPT = 'Enter a name for this restore point:';
// Said when OK was pressed on a blank name: nothing was created.
export const RESTORE_POINT_NAME_NEEDED = {
  title: 'Name Needed',
  message: 'A restore point needs a name: type one and press OK. No restore point was created.',
} as const;

// What create_restore_point answers when Windows made its own checkpoint
// too; any other message means only the snapshot was kept.
export const WINDOWS_POINT_CREATED = 'Snapshot saved and Windows restore point created';

// A rollback puts back the value the change found, which need not be the
// Windows default; "NotSet" means the value did not exist and is removed.
export const rollbackQuestion = (name: string, previous: string) =>
  previous === 'NotSet'
    ? `Roll "${name}" back? The value did not exist before this change and will be removed.`
    : `Roll "${name}" back to the value it had before this change (${previous})?`;

// Added to the rollback question when the value moved on since the row:
// what it reads now and the later change that the rollback overwrites too,
// as the history records it; 'outside' when no row of the history explains
// it, 'unread' when the history could not be read to tell.
export function laterChangeLine(
  previous: string,
  now: string,
  later: { kind: string; at: string; previous: string; next: string } | 'outside' | 'unread',
): string {
  if (now === previous) return `It already reads ${registryValueText(now)}, the value it had before this change, so nothing will be written.`;
  const by =
    later === 'unread'
      ? ''
      : later === 'outside'
        ? ', changed outside this history'
        : `, set by a later change (${later.kind} ${later.at}: ${registryValueText(later.previous)} → ${registryValueText(later.next)})`;
  return `It has changed since: it reads ${registryValueText(now)} now${by}, and this rollback undoes that too.`;
}

// How a later row's change is named in that line.
export const LATER_KIND: Record<string, string> = {
  success: 'applied',
  restored: 'put back from a restore point',
  'rolled-back': 'rolled back',
};

// Said instead of asking, when the history read on the click shows the row
// already rolled back (another window or program did it): nothing is sent.
export const ALREADY_ROLLED_BACK = {
  title: 'Already Rolled Back',
  message: (name: string) => `This change of ${name} was already rolled back, so nothing was sent.`,
} as const;
export const ALREADY_AT_EARLIER_VALUE_TITLE = 'Already at Earlier Value';
// Said when the tweaks could not be read before a restore or rollback: the
// risk of what it writes is not known, so nothing is sent.
export const TWEAKS_UNREAD_TEXT = (error: string) => `The tweaks could not be read, so nothing was sent: ${error}`;
export const restoreFromPointQuestion = (name: string) =>
  `Set every tweak back to the value saved in "${name}"? Tweaks changed since then are overwritten.`;

export const NO_HISTORY_TITLE = 'No History';
export const NO_HISTORY_TEXT =
  'No optimization operations recorded yet. Apply tweaks from PC Tweaks or other modules to see history here.';
export const NO_POINTS_TITLE = 'No Restore Points';
export const NO_POINTS_TEXT = 'Create a restore point before changing several tweaks, to put them all back in one step.';
// What a restore point holds, and what it does not.
export const RESTORE_POINTS_HOLD =
  'A restore point saves the value of every catalogue tweak and nothing else: power plans, DNS servers, services, startup entries and deleted files are not in it. A Windows System Restore point made beside it is restored from Windows, not here.';

export const RESULT_OPTIONS = [
  { value: 'all', label: 'All Results' },
  { value: 'success', label: 'Success' },
  { value: 'failed', label: 'Failed' },
  { value: 'rolled-back', label: 'Rolled Back' },
  { value: 'restored', label: 'Restored' },
] as const;

export const NO_MATCH_TEXT = 'No operations match the search and filters.';
// Beside an applied row whose change a later rollback undid.
export const ROLLED_BACK_NOTE = 'Rolled back';
// Beside a row that a restore point wrote.
export const RESTORED_NOTE = "restored to the restore point's value";
