// Importing profiles as large as the profile rules allow, through the page to
// the database, and a text longer than any export refused by the page before
// anything is sent.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { appAndBrowser, screenshotFromTop } from './harness.mjs';

const ctx = appAndBrowser();

// Four bytes in UTF-8; a control character in a description is written as a
// six-byte escape. Every profile at every limit: 500 profiles, 256-character
// names, 2,000-character descriptions, 100 tweak ids of 100 characters.
const wide = '\u{1F600}';
function largestExport() {
  const list = Array.from({ length: 500 }, (_, i) => ({
    id: '00000000-0000-0000-0000-000000000000',
    name: `${String(i).padStart(3, '0')}${wide.repeat(253)}`,
    description: '\u0001'.repeat(2000),
    icon: 'Gamepad2',
    color: 'text-kesta-accent',
    tweaks: Array.from({ length: 100 }, (_, j) => `${String(j).padStart(2, '0')}${wide.repeat(98)}`),
    createdAt: -Number.MAX_VALUE,
    updatedAt: -Number.MAX_VALUE,
    isBuiltIn: false,
  }));
  return { list, text: JSON.stringify(list, null, 2) };
}

// The list is opened again when the bell's count has changed, or after a
// few seconds at the latest: opening it lays out and paints the page, which
// four times a second through a minutes-long import is much of its cost.
async function noticeTitled(view, title, limitMs) {
  const bell = view.page.getByRole('button', { name: /^Notifications/ });
  const started = Date.now();
  let label;
  let openedAt = 0;
  while (Date.now() - started < limitMs) {
    const now = await bell.getAttribute('aria-label');
    if (now !== label || Date.now() - openedAt > 5000) {
      label = now;
      openedAt = Date.now();
      const found = (await view.notifications()).find((n) => n.title === title);
      if (found) return found;
    }
    await view.page.waitForTimeout(250);
  }
  assert.fail(`no notice "${title}" within ${limitMs} ms`);
}

const customRows = async () => (await ctx.app.invoke('get_optimisation_profiles')).filter((p) => p.is_custom === 1);

describe('profile import', () => {
  it('profile import: a file longer than any export is refused by its size; the largest export within the rules is stored whole', async (t) => {
    const { list, text } = largestExport();
    const folder = mkdtempSync(join(tmpdir(), 'qb-profile-import-'));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    const largest = join(folder, 'largest.json');
    writeFileSync(largest, text);
    const oversized = join(folder, 'oversized.json');
    writeFileSync(oversized, `${text}${' '.repeat(2 << 20)}`);

    const view = await ctx.open('/profiles');
    const { page } = view;
    await page.getByRole('tab', { name: 'Import / Export' }).click();
    const file = page.getByLabel('Profile file to import');

    await file.setInputFiles(oversized);
    const refused = await noticeTitled(view, 'Import Failed', 20_000);
    assert.match(refused.message, /^The file is 2\d\.\d MB; an export of profiles within the rules \(500 profiles of 100 tweaks\) is at most 2\d\.\d MB$/);
    assert.deepEqual(view.sent('create_optimisation_profile'), [], 'an oversized file reached the native side');
    assert.equal((await customRows()).length, 0);
    await view.clearNotices();

    const started = Date.now();
    await file.setInputFiles(largest);
    const done = await noticeTitled(view, 'Profiles Imported', 300_000);
    t.diagnostic(`imported ${Buffer.byteLength(text)} bytes (500 profiles) in ${Date.now() - started} ms`);
    assert.equal(done.message, '500 profiles imported');

    const stored = await customRows();
    assert.equal(stored.length, 500);
    const byName = new Map(stored.map((p) => [p.name, p]));
    for (const i of [0, 250, 499]) {
      const row = byName.get(list[i].name);
      assert.ok(row, `profile ${i} was stored`);
      assert.equal(row.description, list[i].description);
      assert.deepEqual(JSON.parse(row.tweak_ids), list[i].tweaks);
    }
    await screenshotFromTop(view, 'profile-import');
    await view.close();
  });
});
