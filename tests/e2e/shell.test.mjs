// The page shell against the native program: every route, the sidebar, the
// privilege chip on an elevated and a non-elevated simulated PC.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openPage, startApp } from './harness.mjs';

const routes = [
  'dashboard', 'system-monitor', 'hardware-info', 'pc-tweaks', 'gaming-optimisation', 'performance',
  'power-management', 'windows-debloat', 'privacy', 'advanced-tweaks', 'mouse-keyboard', 'network-optimiser',
  'clean-pc', 'kesta-ai', 'restore-centre', 'optimisation-history', 'profiles', 'settings', 'system-scanner',
];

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
});
