// Every page at the window sizes the program allows, in the dark look and
// in the light one, against the native program: a screenshot of each, and
// the cheap checks that hold for every page (neither the document nor the
// main column wider than its room, the current page's sidebar entry in
// view, the top bar whole, every table inside its box with its last column
// and its controls in view). The machine carries names far longer than any
// cell: a startup entry, a service and a profile.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ROUTES as routes, WINDOW_SIZES, launchBrowser, openPage, overflow, startApp } from './harness.mjs';


// Long words from the user and the machine: names without a space to
// break at, which once widened pages and pushed a row's buttons out of view.
const longName = 'Q'.repeat(300);
// Profile and restore point names: the longest the native side accepts.
const longest = 'P'.repeat(256);
const longStartup = `Updater${'S'.repeat(293)}`;
const longService = `Svc${'V'.repeat(297)}`;

// A registry string as the simulated machine stores it: UTF-16LE, ended by a 0.
const registryText = (text) => Buffer.from(`${text}\0`, 'utf16le').toString('hex');

function keyAt(doc, hive, path) {
  let node = doc[hive];
  for (const part of path.split('\\')) {
    const found = Object.keys(node.keys ?? {}).find((k) => k.toLowerCase() === part.toLowerCase());
    assert.ok(found, `no key ${part} in ${path}`);
    node = node.keys[found];
  }
  return node;
}

function longNames({ editSim }) {
  editSim('registry', (doc) => {
    keyAt(doc, 'HKEY_CURRENT_USER', 'Software\\Microsoft\\Windows\\CurrentVersion\\Run').values.push({
      name: longStartup,
      type: 1,
      hex: registryText(`C:\\Program Files\\${longStartup}\\${longStartup}.exe --background`),
    });
  });
  editSim('services', (doc) => {
    const model = doc.services.find((s) => s.Name === 'Spooler');
    doc.services.push({ ...model, Name: longService, DisplayName: `Display ${longService}` });
  });
}

let app;
let browser;
before(async () => {
  app = await startApp({ prepare: longNames });
  browser = await launchBrowser({ reducedMotion: true });
  await app.invoke('create_restore_point', { name: longest });
  await app.invoke('create_optimisation_profile', { name: longest, description: `x${longName}`, tweakIds: ['game-dvr'] });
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

// Every table drawn in the main column: wider than the box that clips or
// scrolls it, or a row whose last cell or whose controls lie outside that
// box (where the user cannot see them without scrolling sideways).
function tableProblems() {
  const problems = [];
  const clipping = (el) => {
    for (let p = el.parentElement; p && p.tagName !== 'MAIN'; p = p.parentElement) {
      if (getComputedStyle(p).overflowX !== 'visible') return p;
    }
    return document.querySelector('main');
  };
  const controlName = (c) => (c.getAttribute('aria-label') ?? c.textContent ?? '').trim().slice(0, 40);
  for (const table of document.querySelectorAll('main table')) {
    if (table.offsetParent === null) continue;
    const box = clipping(table);
    const b = box.getBoundingClientRect();
    const right = Math.min(b.right, window.innerWidth) + 1;
    const label = table.closest('[aria-label]')?.getAttribute('aria-label') ?? table.querySelector('th')?.textContent;
    const width = Math.round(table.getBoundingClientRect().width);
    if (width > box.clientWidth + 1) problems.push(`${label}: table ${width} px wide in a ${box.clientWidth} px box`);
    for (const row of table.querySelectorAll('tbody tr')) {
      const last = row.cells[row.cells.length - 1]?.getBoundingClientRect();
      if (last && last.right > right) {
        problems.push(`${label}: the last column ends at ${Math.round(last.right)} px, the box at ${Math.round(right)}`);
        break;
      }
      const out = [...row.querySelectorAll('button, [role="switch"], input, select, a')].find((c) => {
        const r = c.getBoundingClientRect();
        return r.width > 0 && (r.left < b.left - 1 || r.right > right);
      });
      if (out) {
        problems.push(`${label}: "${controlName(out)}" lies outside the table's box`);
        break;
      }
    }
  }
  // Beyond tables: every control of the page (a list row's buttons, a
  // card's switch) lies within the main column and the window.
  const m = document.querySelector('main').getBoundingClientRect();
  const edge = Math.min(m.right, window.innerWidth) + 1;
  const outside = [...document.querySelectorAll('main button, main [role="switch"], main select, main input')].find((c) => {
    const r = c.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && (r.left < m.left - 1 || r.right > edge);
  });
  if (outside) problems.push(`"${controlName(outside)}" lies outside the main column`);
  return problems;
}

// The Clean PC lists are tabs of their own; each is checked and drawn.
const cleanPcTabs = ['Startup Manager', 'Windows Services', 'Scheduled Tasks'];

async function check(view, where, shot, problems) {
  for (const p of await view.page.evaluate(tableProblems)) problems.push(`${where}: ${p}`);
  await view.screenshot(shot);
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
    // The page scrolls inside the window: scrolled to the bottom, its end is in view.
    const below = await page.evaluate(() => {
      window.scrollTo(0, document.documentElement.scrollHeight);
      const end = document.querySelector('main .kesta-page-column').getBoundingClientRect().bottom;
      window.scrollTo(0, 0);
      return Math.round(end - window.innerHeight);
    });
    if (below > 0) problems.push(`${where}: the page's end stays ${below} px below the window when scrolled to the bottom`);
    await check(view, where, `screen-${route}-${width}-${look}`, problems);
    if (route !== 'clean-pc') continue;
    for (const tab of cleanPcTabs) {
      await page.getByRole('tab', { name: tab }).click();
      await page.locator('main table, main .kesta-empty-state').first().waitFor();
      const slug = tab.toLowerCase().replace(/ /g, '-');
      await check(view, `${where}, ${tab}`, `screen-${route}-${slug}-${width}-${look}`, problems);
    }
    await page.getByRole('tab', { name: 'System Cleaner' }).click();
  }
  await view.assertHealthy();
}

describe('every page at every window size', () => {
  it('shows the long names whole in their tooltips', async () => {
    const view = await openPage(app, browser.context, '/clean-pc');
    const { page } = view;
    await page.getByRole('tab', { name: 'Startup Manager' }).click();
    const startup = page.locator(`[data-testid="startup-row"][data-name="${longStartup}"]`);
    await startup.getByTitle(longStartup, { exact: true }).waitFor();
    await page.getByRole('tab', { name: 'Windows Services' }).click();
    const service = page.locator(`[data-testid="service-row"][data-name="${longService}"]`);
    await service.getByTitle(longService, { exact: true }).waitFor();
    await service.getByTitle(`Display ${longService}`, { exact: true }).waitFor();
    // The row's buttons stay in view and take a click.
    await service.getByRole('button', { name: `Stop ${longService}` }).click({ trial: true, timeout: 3000 });
    await view.close();
  });

  it('fits the window and shows where it is, dark at every size and light at the default size', async () => {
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
