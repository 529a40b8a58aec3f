import { describe, expect, it } from 'vitest';
import { DOWNLOAD_FAILED_EVENT, reportFailedDownloads } from './download';

// What the Windows host dispatches when it could not save a download.
function failed(target: EventTarget, detail: unknown) {
  const event = new Event(DOWNLOAD_FAILED_EVENT) as Event & { detail: unknown };
  Object.defineProperty(event, 'detail', { value: detail });
  target.dispatchEvent(event);
}

describe('reportFailedDownloads', () => {
  it.each([
    ['name and reason', { name: 'hardware-info.json', reason: 'disk full' }, 'hardware-info.json was not saved: disk full.'],
    ['no reason', { name: 'a.json' }, 'a.json was not saved.'],
    ['no detail', null, 'The file was not saved.'],
    ['values of the wrong type', { name: 5, reason: {} }, 'The file was not saved.'],
  ])('tells the user of a failed download (%s)', (_case, detail, message) => {
    const target = new EventTarget();
    const notices: [string, string][] = [];
    reportFailedDownloads(target as unknown as Window, (title, text) => notices.push([title, text]));
    failed(target, detail);
    expect(notices).toEqual([['Download failed', message]]);
  });

  it('stops listening once undone', () => {
    const target = new EventTarget();
    const notices: unknown[] = [];
    const undo = reportFailedDownloads(target as unknown as Window, (...n) => notices.push(n));
    undo();
    failed(target, { name: 'x' });
    expect(notices).toEqual([]);
  });
});
