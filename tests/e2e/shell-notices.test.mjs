// Notices as toasts, the light look and the motion switch, and the room the
// sidebar has for its entries and the notices, against the native program.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ROUTES as routes, launchBrowser, openPage, startApp, waitForNotice } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quillbright-app') ?? 'null')?.state);
const looks = (page) =>
  page.evaluate(() => {
    const body = getComputedStyle(document.body);
    return {
      theme: document.documentElement.dataset.theme,
      background: body.backgroundColor,
      text: body.color,
      scheme: getComputedStyle(document.documentElement).colorScheme,
    };
  });
// Raises one notice per button of `buttons` (locators, in order), each
// awaited by `done(i)`, and holds them all from the first on: the pointer
// rests on the notices, which keeps every one showing however long a busy
// machine takes, and the later buttons are pressed from the keyboard so the
// pointer stays there.
async function raiseHeldNotices(page, buttons, done) {
  for (const [i, button] of buttons.entries()) {
    if (i === 0) await button.click({ timeout: 3000 });
    else {
      // A button is busy (disabled) until its answer is shown.
      await button.and(page.locator(':enabled')).waitFor();
      await button.press('Enter');
    }
    await done(i);
    if (i === 0) {
      await page.getByTestId('toast').first().waitFor();
      await page.getByTestId('notice-stack').hover();
    }
  }
}

const DARK = { theme: 'dark', background: 'rgb(13, 13, 13)', text: 'rgb(245, 245, 245)', scheme: 'dark' };
const LIGHT = { theme: 'light', background: 'rgb(244, 244, 246)', text: 'rgb(24, 24, 27)', scheme: 'light' };

describe('notices, looks and motion', () => {
  it('shows a notice as a toast as the Notifications switches allow, the bell keeping all, the switches kept on reload', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/settings');
      const { page } = view;
      const tab = (name) => page.getByRole('tab', { name }).click();
      const kinds = ['Enable Notifications', 'Success Notifications', 'Error Notifications', 'Info Notifications'];
      // What raises a notice of each kind on this page.
      const raise = {
        success: { title: 'Notification History Cleared', run: async () => (await tab('Notifications'), page.getByRole('button', { name: 'Clear History' }).click()) },
        error: { title: 'Vacuum Failed', run: async () => (await tab('General'), page.getByRole('button', { name: 'Vacuum Database' }).click()) },
        info: { title: 'Use Restore Centre', run: async () => (await tab('Advanced'), page.getByRole('button', { name: 'Factory Reset' }).click()) },
      };
      view.failCommand('vacuum_database', 'database is locked');
      const cases = [
        [[], 'success', true],
        [['Success Notifications'], 'success', false],
        [['Success Notifications'], 'info', true],
        [['Error Notifications'], 'error', false],
        [['Info Notifications'], 'info', false],
        [['Info Notifications'], 'error', true],
        [['Enable Notifications'], 'error', false],
      ];
      for (const [off, kind, shown] of cases) {
        const label = `${kind} with ${off.join(', ') || 'nothing'} off`;
        await page.reload();
        await tab('Notifications');
        for (const name of kinds) {
          const sw = page.getByRole('switch', { name });
          if ((await sw.getAttribute('aria-checked')) !== String(!off.includes(name))) await sw.click();
        }
        // Read back after a reload: what the store kept is what is shown.
        await page.reload();
        await tab('Notifications');
        for (const name of kinds) {
          assert.equal(await page.getByRole('switch', { name }).getAttribute('aria-checked'), String(!off.includes(name)), label);
        }
        // Nothing is stored until a switch first changes.
        const prefs = (await stored(page))?.noticePrefs ?? { enabled: true, success: true, error: true, info: true };
        assert.deepEqual(prefs, { enabled: !off.includes(kinds[0]), success: !off.includes(kinds[1]), error: !off.includes(kinds[2]), info: !off.includes(kinds[3]) });

        await raise[kind].run();
        const toast = page.getByTestId('toast').filter({ hasText: raise[kind].title });
        if (shown) await toast.waitFor();
        await waitForNotice(view, raise[kind].title);
        if (!shown) {
          await page.waitForTimeout(300);
          assert.equal(await toast.count(), 0, label);
        } else {
          assert.equal(await toast.getAttribute('data-type'), kind, label);
        }
      }
      await view.close();
    } finally {
      await app.stop();
    }
  });

  it('switches to the light look from the bar and from Settings, "System" following the system live', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/dashboard');
      const { page } = view;
      await page.emulateMedia({ colorScheme: 'light' });
      assert.deepEqual(await looks(page), DARK);
      await page.getByRole('button', { name: 'Switch to light mode' }).click();
      assert.deepEqual(await looks(page), LIGHT);
      // A panel, a toast and a select follow the look too.
      const panel = await page.locator('.kesta-card, .kesta-stat-card').first().evaluate((el) => getComputedStyle(el).backgroundColor);
      assert.equal(panel, 'rgb(255, 255, 255)');
      await page.reload();
      await page.getByTestId('topbar').waitFor();
      assert.deepEqual(await looks(page), LIGHT);
      assert.equal((await stored(page)).theme, 'light');

      await page.goto(app.routeUrl('/settings'));
      await page.getByRole('tab', { name: 'Appearance' }).click();
      await page.getByRole('button', { name: 'System', exact: true }).click();
      assert.deepEqual(await looks(page), LIGHT);
      await page.emulateMedia({ colorScheme: 'dark' });
      await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
      assert.deepEqual(await looks(page), DARK);
      // From "System" the bar's button switches to the look not shown.
      await page.getByRole('button', { name: 'Switch to light mode' }).click();
      assert.deepEqual(await looks(page), LIGHT);
      await page.getByRole('button', { name: 'Dark', exact: true }).click();
      await page.getByRole('tab', { name: 'Notifications' }).click();
      await page.getByRole('button', { name: 'Clear History' }).click();
      const toastBox = page.getByTestId('toast').locator('xpath=../..');
      assert.equal(await toastBox.evaluate((el) => getComputedStyle(el).backgroundColor), 'rgb(20, 20, 20)');
      await page.getByRole('tab', { name: 'Advanced' }).click();
      assert.equal(await page.getByRole('combobox', { name: 'Language' }).evaluate((el) => getComputedStyle(el).colorScheme), 'dark');
      await page.emulateMedia({ colorScheme: null });
      await view.close();
    } finally {
      await app.stop();
    }
  });

  it('turns motion off for the whole app with "Enable Animations", and keeps it off', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/settings');
      const { page } = view;
      const motion = () =>
        page.evaluate(() => ({
          flag: document.documentElement.dataset.motion ?? 'on',
          transition: getComputedStyle(document.querySelector('[role="switch"], .kesta-btn-secondary')).transitionDuration,
        }));
      await page.getByRole('tab', { name: 'Appearance' }).click();
      assert.equal((await motion()).flag, 'on');
      assert.notEqual((await motion()).transition, '1e-05s');
      await page.getByRole('switch', { name: 'Enable Animations' }).click();
      assert.deepEqual(await motion(), { flag: 'off', transition: '1e-05s' });
      await page.reload();
      await page.getByTestId('topbar').waitFor();
      assert.equal((await stored(page)).animations, false);
      assert.deepEqual(await motion(), { flag: 'off', transition: '1e-05s' });
      // Motion components start where they end: no card slides in.
      await view.navigate('Dashboard');
      await page.locator('main h1').first().waitFor();
      const moving = await page.evaluate(() =>
        [...document.querySelectorAll('main [style*="transform"]')].filter((el) => /translate|matrix/.test(el.style.transform)).length,
      );
      assert.equal(moving, 0);
      await view.close();
    } finally {
      await app.stop();
    }
  });
});

describe('sidebar room and notices', () => {
  // The sidebar's list against its visible part, and the hint that more is
  // below.
  const sidebarFacts = (page) =>
    page.evaluate(() => {
      const nav = document.querySelector('nav[aria-label="Main navigation"]');
      const n = nav.getBoundingClientRect();
      const links = [...nav.querySelectorAll('a')];
      return {
        entries: links.length,
        hiddenEntries: links.filter((a) => {
          const r = a.getBoundingClientRect();
          return r.top < n.top - 1 || r.bottom > n.bottom + 1;
        }).map((a) => a.textContent),
        scrolls: nav.scrollHeight > nav.clientHeight + 1,
        moreHint: document.querySelector('[data-testid="sidebar-more"]') !== null,
      };
    });

  it('shows every entry at 1400x900 on every page, and says plainly that a shorter list scrolls', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/dashboard');
      const { page } = view;
      for (const [width, height] of [[1400, 900], [1920, 1080]]) {
        await page.setViewportSize({ width, height });
        for (const route of routes) {
          await page.goto(app.routeUrl(`/${route}`));
          await page.locator('main h1').first().waitFor();
          const facts = await sidebarFacts(page);
          assert.deepEqual(facts, { entries: 18, hiddenEntries: [], scrolls: false, moreHint: false }, `${route} at ${width}x${height}`);
        }
      }
      await page.setViewportSize({ width: 1024, height: 700 });
      await page.goto(app.routeUrl('/dashboard'));
      await page.locator('main h1').first().waitFor();
      let facts = await sidebarFacts(page);
      assert.ok(facts.scrolls && facts.hiddenEntries.includes('Settings'), JSON.stringify(facts));
      assert.equal(facts.moreHint, true, 'no hint that the list goes on');
      await view.screenshot('shell-sidebar-more-1024x700');
      // The hint leads to the rest, and goes once the end is in view.
      await page.getByRole('button', { name: 'More pages below' }).click();
      await page.waitForFunction(() => document.querySelector('[data-testid="sidebar-more"]') === null);
      facts = await sidebarFacts(page);
      assert.ok(!facts.hiddenEntries.includes('Settings'), JSON.stringify(facts));
      await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: 'Settings' }).click();
      await page.waitForURL(/\/settings$/);
      await view.close();
    } finally {
      await app.stop();
    }
  });

  it('at 1366x768 notices take no entry\'s room: the same pages stay in view, the newest notice in the footer', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/pc-tweaks');
      const { page } = view;
      await page.setViewportSize({ width: 1366, height: 768 });
      await page.getByTestId('tweak-menu-show-delay').waitFor();
      const before = await sidebarFacts(page);
      assert.ok(before.hiddenEntries.length <= 3, JSON.stringify(before));
      // Three notices, one of them long (a restore names the value it wrote).
      const names = ['Apply Reduce Menu Show Delay', 'Restore Reduce Menu Show Delay', 'Apply Reduce Menu Show Delay'];
      await raiseHeldNotices(
        page,
        names.map((name) => page.getByTestId('tweak-menu-show-delay').getByRole('button', { name, exact: true })),
        (i) => page.waitForFunction((want) => document.querySelector('[data-testid="tweak-menu-show-delay"]')?.dataset.applied === want, String(names[i].startsWith('Apply'))),
      );
      await page.getByTestId('notice-more').filter({ hasText: '+2' }).waitFor();
      // Measured with the pointer away, as the notices rest unread.
      await page.mouse.move(800, 300);
      const during = await sidebarFacts(page);
      assert.deepEqual(during.hiddenEntries, before.hiddenEntries, 'a notice took an entry\'s room');
      // The notice lies within the footer, over no entry.
      const boxes = await page.evaluate(() => {
        const box = (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom }; };
        return {
          notice: box(document.querySelector('[data-testid="notice-stack"]')),
          footer: box(document.querySelector('[data-testid="sidebar-footer"]')),
          nav: box(document.querySelector('nav[aria-label="Main navigation"]')),
        };
      });
      assert.ok(boxes.notice.top >= boxes.footer.top && boxes.notice.bottom <= boxes.footer.bottom + 1, JSON.stringify(boxes));
      assert.ok(boxes.notice.top >= boxes.nav.bottom, JSON.stringify(boxes));
      await view.screenshot('shell-notices-footer-1366x768');
      // Every notice is still whole in the bell's list.
      const notices = await view.notifications();
      assert.deepEqual(notices.map((n) => n.title), ['Tweak Applied', 'Tweak Restored', 'Tweak Applied']);
      await view.close();
    } finally {
      await app.stop();
    }
  });

  it('never lays a notice over the page: the last row stays usable while notices show, sidebar open or collapsed', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/gaming-optimisation');
      const { page } = view;
      const applied = async () => (await app.invoke('get_available_tweaks')).find((t) => t.id === 'game-dvr').is_applied;
      // Any visible control of the page a toast lies over, by its name.
      const covered = () =>
        page.evaluate(() => {
          // The toasts drawn: a toast is transparent until placed.
          const toasts = [...document.querySelectorAll('[data-testid="toast"]')]
            .map((t) => t.parentElement.parentElement)
            .filter((bar) => Number(getComputedStyle(bar).opacity) > 0.5)
            .map((bar) => bar.getBoundingClientRect());
          const hits = [];
          for (const c of document.querySelectorAll('main button, main [role="switch"], main a, main input, main select')) {
            const r = c.getBoundingClientRect();
            if (r.width === 0 || r.bottom <= 0 || r.top >= window.innerHeight) continue;
            if (toasts.some((t) => t.left < r.right && r.left < t.right && t.top < r.bottom && r.top < t.bottom)) {
              hits.push((c.getAttribute('aria-label') ?? c.textContent).trim());
            }
          }
          return { toasts: toasts.length, hits };
        });
      for (const open of [true, false]) {
        const where = `sidebar ${open ? 'open' : 'collapsed'}`;
        const toggle = page.getByRole('button', { name: open ? 'Expand sidebar' : 'Collapse sidebar' });
        if (await toggle.count()) await toggle.click();
        await page.getByRole('tab', { name: 'Gaming Tweaks' }).click();
        const row = page.getByTestId('tweak-row-game-dvr');
        await row.scrollIntoViewIfNeeded();
        await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        // Three notices stacked, the pointer resting on them (which holds them).
        const names = ['Apply Disable Game DVR Recording', 'Revert Disable Game DVR Recording', 'Apply Disable Game DVR Recording'];
        await raiseHeldNotices(
          page,
          names.map((name) => row.getByRole('button', { name })),
          (i) => page.waitForFunction((want) => document.querySelector('[data-testid="tweak-row-game-dvr"]')?.dataset.applied === want, String(names[i].startsWith('Apply'))),
        );
        // The open sidebar shows the newest in its footer and counts the
        // others; the collapsed one stacks them beside it.
        if (open) await page.getByTestId('notice-more').filter({ hasText: '+2' }).waitFor();
        else await page.getByTestId('toast').nth(2).waitFor();
        await page.getByTestId('toast').first().hover();
        const facts = await covered();
        assert.equal(facts.toasts >= (open ? 1 : 3), true, `${where}: ${JSON.stringify(facts)}`);
        assert.deepEqual(facts.hits, [], where);
        await view.screenshot(`shell-notices-${open ? 'open' : 'collapsed'}`);
        // The last row's button takes the click while the notices show.
        await row.getByRole('button', { name: 'Revert Disable Game DVR Recording' }).click({ timeout: 3000 });
        await page.waitForFunction(() => document.querySelector('[data-testid="tweak-row-game-dvr"]')?.dataset.applied === 'false');
        assert.equal(await applied(), false, where);
        await view.clearNotices();
      }
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
