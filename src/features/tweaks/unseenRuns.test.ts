import { describe, expect, it } from 'vitest';
import { RUN_ENDED_UNSEEN_EVENT, reportUnseenRuns, unseenRunNotice } from './unseenRuns';

// The profile's reply as the native run answers it when a sign-out was
// asked while its first change was under way.
const cutProfile = {
  applied: 1, failed: 0, inPlace: 0, leftOut: 0, needsAdmin: 0, notTried: 2, unknown: 0, success: false,
  message: '1 tweaks applied, 0 failed; not tried: Disable Game DVR Recording, Remove Startup Delay (Windows is ending the session: no new change is started)',
};

describe('unseenRunNotice', () => {
  it.each([
    ['a profile cut by a sign-out', { command: 'apply_optimisation_profile', ok: true, reply: cutProfile },
      { type: 'warning', title: 'Profile Partly Applied', message: `It ended while the page was away: ${cutProfile.message}.` }],
    ['a restore point that restored everything', { command: 'restore_from_point', ok: true,
      reply: { restored: 3, failed: 0, inPlace: 1, leftOut: 0, needsAdmin: 0, notTried: 0, unknown: 0, success: true, message: '3 tweaks restored, 0 failed; 1 already in place' } },
      { type: 'success', title: 'Restore Point Applied', message: 'It ended while the page was away: 3 tweaks restored, 0 failed; 1 already in place.' }],
    ['a run refused as a whole', { command: 'restore_from_point', ok: false, error: 'Nothing was changed: another change did not end within 10 seconds' },
      { type: 'error', title: 'Restore Point Not Applied', message: 'It ended while the page was away: Nothing was changed: another change did not end within 10 seconds' }],
  ])('says what the run did and did not try (%s)', (_case, detail, notice) => {
    expect(unseenRunNotice(detail)).toEqual(notice);
  });

  it.each([
    ['no detail', null],
    ['a command that is no run', { command: 'apply_tweak', ok: true, reply: cutProfile }],
    ['a reply without its counts', { command: 'apply_optimisation_profile', ok: true, reply: { message: 'done' } }],
    ['a count that is no count', { command: 'apply_optimisation_profile', ok: true, reply: { ...cutProfile, notTried: '2' } }],
    ['no reply', { command: 'apply_optimisation_profile', ok: true, reply: null }],
  ])('claims nothing the reply does not hold (%s)', (_case, detail) => {
    expect(unseenRunNotice(detail)).toBeNull();
  });
});

describe('reportUnseenRuns', () => {
  it('tells the user once per event, until undone', () => {
    const target = new EventTarget();
    const notices: unknown[] = [];
    const undo = reportUnseenRuns(target as unknown as Window, (...n) => notices.push(n));
    const tell = () => target.dispatchEvent(new CustomEvent(RUN_ENDED_UNSEEN_EVENT, { detail: { command: 'apply_optimisation_profile', ok: true, reply: cutProfile } }));
    tell();
    expect(notices).toEqual([['warning', 'Profile Partly Applied', `It ended while the page was away: ${cutProfile.message}.`]]);
    undo();
    tell();
    expect(notices).toHaveLength(1);
  });
});
