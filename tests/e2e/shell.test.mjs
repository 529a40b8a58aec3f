// The page shell against the native program: every route, the sidebar, the
// privilege chip on an elevated and a non-elevated simulated PC, and the bar
// at narrow windows.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ROUTES as routes, launchBrowser, openPage, startApp } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe('page shell', () => {
  it('opens every route without a page error and moves through the sidebar', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/dashboard');
      await view.page.getByTestId('privilege-chip').filter({ hasText: 'Admin' }).waitFor();
      for (const route of routes) {
        await view.page.goto(app.routeUrl(`/${route}`));
        await view.page.getByTestId('topbar').waitFor();
        await view.page.locator('main h1').first().waitFor();
        assert.equal(new URL(view.page.url()).pathname, `/${route}`);
        await view.assertHealthy();
        await view.screenshot(`shell-${route}`);
      }
      await view.navigate('Privacy');
      assert.equal(new URL(view.page.url()).pathname, '/privacy');
      const current = view.page.getByRole('navigation', { name: 'Main navigation' }).locator('[aria-current="page"]');
      assert.equal(await current.textContent(), 'Privacy');
      await view.page.goto(app.routeUrl('/no-such-page'));
      await view.page.waitForURL(/\/dashboard$/);
      await view.close();
    } finally {
      await app.stop();
    }
  });

  it('says "Limited" on a PC where the program is not elevated', async () => {
    const app = await startApp({
      prepare: ({ editSim }) => editSim('machine', (m) => ({ ...m, elevated: false })),
    });
    try {
      const view = await openPage(app, browser.context, '/dashboard');
      await view.page.getByTestId('privilege-chip').filter({ hasText: 'Limited' }).waitFor();
      await view.page.getByTestId('privilege-chip').hover();
      await view.page.getByRole('tooltip').filter({ hasText: 'Limited privileges - some features unavailable' }).waitFor();
      const box = await view.page.getByRole('tooltip').boundingBox();
      assert.ok(box && box.x >= 8 && box.x + box.width <= 1400 - 8, JSON.stringify(box));
      assert.equal(await app.invoke('check_admin'), false);
      await view.close();
    } finally {
      await app.stop();
    }
  });

  it('shows a dash in the top bar, not 0 %, while the snapshot cannot be read, and the readings once it can', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/dashboard');
      const reading = (label) => view.page.getByTestId(`reading-${label}`).locator('span').last();
      view.failCommand('get_system_info', 'WMI is not answering');
      await view.page.reload();
      await view.page.getByTestId('topbar').waitFor();
      await view.page.waitForFunction(() => document.querySelector('[data-testid="reading-CPU"] span:last-child')?.textContent === '—');
      for (const label of ['CPU', 'RAM', 'GPU']) assert.equal(await reading(label).textContent(), '—', label);
      view.restoreCommand('get_system_info');
      await view.page.getByRole('button', { name: 'Refresh', exact: true }).click();
      const machine = await app.invoke('get_system_info');
      await view.page.waitForFunction(() => /^\d+%$/.test(document.querySelector('[data-testid="reading-RAM"] span:last-child')?.textContent ?? ''));
      // The simulated machine's memory moves a little between two reads.
      const shown = Number.parseInt(await reading('RAM').textContent(), 10);
      assert.ok(Math.abs(shown - (machine.memory.used / machine.memory.total) * 100) <= 2, `${shown}% shown`);
      await view.close();
    } finally {
      await app.stop();
    }
  });
});

describe('shell layout at narrow windows', () => {
  const overlap = (a, b) => a && b && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

  it('keeps the sidebar entries reachable, the toggle clear of the bar and the bell tip off its list', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/settings');
      const { page } = view;
      const nav = page.getByRole('navigation', { name: 'Main navigation' });
      const inNavNow = async (name) => {
        const [n, e] = [await nav.boundingBox(), await nav.getByRole('link', { name, exact: true }).boundingBox()];
        return e.y >= n.y - 1 && e.y + e.height <= n.y + n.height + 1;
      };
      // The list scrolls after the page has drawn: allow it a moment.
      const inNav = async (name) => {
        for (let i = 0; i < 10 && !(await inNavNow(name)); i += 1) await page.waitForTimeout(100);
        return inNavNow(name);
      };
      // In a window too short for every entry the list scrolls, starting at
      // the current page.
      await page.setViewportSize({ width: 1400, height: 640 });
      assert.equal(await inNav('Settings'), true);
      assert.equal(await inNav('Dashboard'), false);
      await view.navigate('Dashboard');
      await page.waitForURL(/\/dashboard/);
      assert.equal(await inNav('Dashboard'), true);
      await view.navigate('Profiles');
      await page.waitForURL(/\/profiles/);

      const toggle = page.getByRole('button', { name: /sidebar$/ });
      // What lies under the toggle or past the window, once the bar and the
      // toggle have finished sliding (the answer stops changing).
      const clashes = async (width) => {
        const t = await toggle.boundingBox();
        const found = [];
        const parts = await page.getByTestId('topbar').locator('span.font-bold, [data-testid^="reading-"], [data-testid="privilege-chip"]').all();
        for (const part of parts) {
          const b = await part.boundingBox();
          if (b !== null && overlap(t, b)) found.push(`toggle over ${await part.textContent()}`);
        }
        const chip = await page.getByTestId('privilege-chip').boundingBox();
        if (chip.x + chip.width > width) found.push('chip cut off');
        return found;
      };
      for (const width of [900, 1024]) {
        await page.setViewportSize({ width, height: 700 });
        for (const open of [true, false]) {
          if ((await toggle.getAttribute('aria-label')) !== (open ? 'Collapse sidebar' : 'Expand sidebar')) await toggle.click();
          let found = await clashes(width);
          for (let i = 0; i < 20 && found.length > 0; i += 1) {
            await page.waitForTimeout(150);
            found = await clashes(width);
          }
          assert.deepEqual(found, [], `${width} px, sidebar ${open ? 'open' : 'collapsed'}`);
        }
      }

      await page.setViewportSize({ width: 1400, height: 900 });
      const bell = page.getByRole('button', { name: /^Notifications/ });
      await bell.hover();
      await page.getByRole('tooltip').filter({ hasText: 'Notifications' }).waitFor();
      await bell.click();
      await page.getByRole('region', { name: 'Notification list' }).waitFor();
      await page.waitForTimeout(400);
      assert.equal(await page.getByRole('tooltip').count(), 0);
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
