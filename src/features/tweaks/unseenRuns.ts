import type { NotificationType as NoticeType } from '../../store/appStore';
import { runNoticeType, runTitle, type RunCounts } from './runNotice';

// The Windows host keeps the answer of a native run of several changes (a
// profile, a restore point) that ended after the page which asked for it
// was gone: the web engine ended with a sign-out that another program then
// cancelled, or the page was reloaded. The page shown next is told with
// this event, and says what the run changed and what it did not try.
export const RUN_ENDED_UNSEEN_EVENT = 'quillbright-run-ended-unseen';

const SUBJECTS: Record<string, string> = {
  apply_optimisation_profile: 'Profile',
  restore_from_point: 'Restore Point',
};

export const UNSEEN_LEAD = 'It ended while the page was away';

const count = (value: unknown): number | null => (typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : null);

// The run's counts as its reply holds them (a restore point's `restored`
// is its `applied`); null when any is missing, so no notice claims what
// the reply did not say.
function countsOf(reply: Record<string, unknown>): RunCounts | null {
  const counts = {
    applied: count(reply.applied ?? reply.restored),
    inPlace: count(reply.inPlace),
    unknown: count(reply.unknown),
    leftOut: count(reply.leftOut),
    needsAdmin: count(reply.needsAdmin),
    failed: count(reply.failed),
    notTried: count(reply.notTried),
  };
  return Object.values(counts).every((c) => c !== null) ? (counts as RunCounts) : null;
}

// The notice of a run the page did not see end, from the run's own reply:
// the title and kind from its counts, the text the run wrote (what it
// changed, what it did not try and why). Null for a detail that names no
// run of ours or holds no readable reply.
export function unseenRunNotice(detail: unknown): { type: NoticeType; title: string; message: string } | null {
  if (typeof detail !== 'object' || detail === null) return null;
  const { command, ok, reply, error } = detail as Record<string, unknown>;
  const subject = typeof command === 'string' ? SUBJECTS[command] : undefined;
  if (!subject) return null;
  if (ok === false) {
    return { type: 'error', title: `${subject} Not Applied`, message: `${UNSEEN_LEAD}: ${typeof error === 'string' && error !== '' ? error : 'Unknown error'}` };
  }
  if (ok !== true || typeof reply !== 'object' || reply === null) return null;
  const counts = countsOf(reply as Record<string, unknown>);
  const text = (reply as Record<string, unknown>).message;
  if (!counts || typeof text !== 'string') return null;
  return { type: runNoticeType(counts), title: runTitle(counts, subject), message: `${UNSEEN_LEAD}: ${text}.` };
}

export function reportUnseenRuns(target: Window, notify: (type: NoticeType, title: string, message: string) => void): () => void {
  const listener = (event: Event) => {
    const notice = unseenRunNotice((event as CustomEvent<unknown>).detail);
    if (notice) notify(notice.type, notice.title, notice.message);
  };
  target.addEventListener(RUN_ENDED_UNSEEN_EVENT, listener);
  return () => target.removeEventListener(RUN_ENDED_UNSEEN_EVENT, listener);
}
