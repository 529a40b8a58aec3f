// Every page at the window sizes the program allows, in the dark look and
// in the light one, against the native program: a screenshot of each, and
// the cheap checks that hold for every page (neither the document nor the
// main column wider than its room, the current page's sidebar entry in
// view, the top bar whole).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { WINDOW_SIZES, launchBrowser, openPage, overflow, startApp } from './harness.mjs';

const routes = [
  'dashboard', 'system-monitor', 'hardware-info', 'pc-tweaks', 'gaming-optimisation', 'performance',
  'power-management', 'windows-debloat', 'privacy', 'advanced-tweaks', 'mouse-keyboard', 'network-optimiser',
  'clean-pc', 'kesta-ai', 'restore-centre', 'optimisation-history', 'profiles', 'settings', 'system-scanner',
];

// Long words from the user: names without a space that once widened pages.
const longName = 'Q'.repeat(150);

let app;
let browser;
before(async () => {
  app = await startApp();
  browser = await launchBrowser({ reducedMotion: true });
  await app.invoke('create_restore_point', { name: `Before-${longName}` });
  await app.invoke('create_optimisation_profile', { name: longName, description: `x${longName}`, tweakIds: ['game-dvr'] });
  assert.equal((await app.invoke('apply_tweak', { tweakId: 'menu-show-delay' })).success, true);
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

// Moves to `route` inside the loaded app, as a sidebar link does: one page
// load for the whole sweep keeps it quick. The heading drawn before is
// marked, so the wait below is for the new page's own.
async function go(page, route) {
  await page.evaluate((path) => {
    if (window.location.pathname === path) return;
    document.querySelectorAll('main h1').forEach((h) => h.setAttribute('data-before', ''));
    window.history.pushState(null, '', path);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, `/${route}`);
  await settle(page);
}

// What a page at rest shows: its heading, and no spinner a little while.
async function settle(page) {
  await page.locator('main h1:not([data-before])').first().waitFor();
  await page
    .waitForFunction(() => document.querySelectorAll('main .animate-spin').length === 0, null, { timeout: 2500 })
    .catch(() => undefined);
  // Entrances fade in even with reduced motion (only movement is dropped):
  // the shot is of the page once every fade has ended.
  await page
    .waitForFunction(
      () => [...document.querySelectorAll('main [style*="opacity"]')].every((e) => !(Number(e.style.opacity) < 1)),
      null,
      { timeout: 3000 },
    )
    .catch(() => undefined);
}

// The layout facts of the page as drawn, for the checks below.
function measure() {
  const nav = document.querySelector('nav[aria-label="Main navigation"]');
  const active = nav?.querySelector('[aria-current="page"]');
  const chip = document.querySelector('[data-testid="privilege-chip"]');
  const box = (el) => (el ? el.getBoundingClientRect() : null);
  const n = box(nav);
  const a = box(active);
  const c = box(chip);
  return {
    activeInView: a === null ? null : a.top >= n.top - 1 && a.bottom <= n.bottom + 1,
    chipInside: c !== null && c.left >= 0 && c.right <= window.innerWidth,
    theme: document.documentElement.dataset.theme,
  };
}

async function sweep(view, look, [width, height], problems) {
  const { page } = view;
  await page.setViewportSize({ width, height });
  for (const route of routes) {
    await go(page, route);
    const m = await page.evaluate(measure);
    const where = `${route} at ${width}x${height} (${look})`;
    if (m.theme !== look) problems.push(`${where}: drawn in the ${m.theme} look`);
    const over = await overflow(page);
    if (over.document > 0) problems.push(`${where}: document ${over.document} px wider than the window`);
    if (over.main > 0) problems.push(`${where}: main column ${over.main} px wider than its area`);
    if (m.activeInView === false) problems.push(`${where}: the active sidebar entry is out of view`);
    if (!m.chipInside) problems.push(`${where}: the privilege chip is cut off`);
    await view.screenshot(`screen-${route}-${width}-${look}`);
  }
  await view.assertHealthy();
}

describe('every page at every window size', () => {
  it('fits the window and shows where it is, dark at three sizes and light at the default size', async () => {
    const view = await openPage(app, browser.context, '/dashboard');
    const problems = [];
    for (const size of WINDOW_SIZES) await sweep(view, 'dark', size, problems);
    // The top bar's switch, as a person would use it; the choice is then
    // read back from storage by every page loaded after it.
    await view.page.getByRole('button', { name: 'Switch to light mode' }).click();
    await sweep(view, 'light', [1400, 900], problems);
    assert.deepEqual(problems, []);
    await view.close();
  });
});
