// How the lists of the tweak pages and the history are laid out at every
// window size, against the native program: names keep their words, each
// list's controls stand on one line, nothing moves when a card opens, and
// the controls still change the simulated machine.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { WINDOW_SIZES, appAndBrowser, assertFits } from './harness.mjs';

const ctx = appAndBrowser({ browser: { reducedMotion: true } });

// Page-side helpers, installed once per page: the words of an element that
// a line break cuts in two, and the boxes of elements.
function installHelpers() {
  window.qbLayout = {
    // Words (runs without a space, at most `longest` characters) that are
    // drawn over two lines. `breakAfter` lists characters after which a
    // word may break (e.g. a path's backslash).
    brokenWords(el, breakAfter = '', longest = 30) {
      const broken = [];
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent;
        const pieces = breakAfter ? text.split(new RegExp(`(?<=[${breakAfter.replace(/\\/g, '\\\\')}])`)) : [text];
        let offset = 0;
        for (const piece of pieces) {
          for (const m of piece.matchAll(/\S+/g)) {
            if (m[0].length > longest) continue;
            const range = document.createRange();
            range.setStart(node, offset + m.index);
            range.setEnd(node, offset + m.index + m[0].length);
            const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
            if (tops.size > 1) broken.push(m[0]);
          }
          offset += piece.length;
        }
      }
      return broken;
    },
    box(el) {
      const r = el.getBoundingClientRect();
      return { left: Math.round(r.left), right: Math.round(r.right), top: Math.round(r.top), bottom: Math.round(r.bottom), width: Math.round(r.width), height: Math.round(r.height) };
    },
  };
}

async function open(route) {
  const view = await ctx.open(route);
  await view.page.evaluate(installHelpers);
  return view;
}

async function atEverySize(view, work) {
  for (const [width, height] of WINDOW_SIZES) {
    await view.page.setViewportSize({ width, height });
    await view.page.waitForTimeout(250);
    await work(`${width}x${height}`, width);
  }
  await view.page.setViewportSize({ width: 1400, height: 900 });
}

describe('the history table', () => {
  it('keeps every column whole and the tweak names in words at every size', async () => {
    for (const tweakId of ['menu-show-delay', 'game-dvr', 'startup-delay']) {
      assert.equal((await ctx.app.invoke('apply_tweak', { tweakId })).success, true, tweakId);
    }
    for (const tweakId of ['game-dvr', 'menu-show-delay']) {
      assert.equal((await ctx.app.invoke('restore_tweak', { tweakId })).success, true, tweakId);
    }
    const view = await open('/optimisation-history');
    const { page } = view;
    await page.getByTestId('history-row').nth(3).waitFor();
    await atEverySize(view, async (where) => {
      await assertFits(page, where);
      const facts = await page.evaluate(() => {
        const table = document.querySelector('main table');
        const panel = table.parentElement;
        const rows = [...table.querySelectorAll('tbody tr')];
        return {
          tableWidth: table.getBoundingClientRect().width,
          panelWidth: panel.clientWidth,
          panelRight: panel.getBoundingClientRect().right,
          nameWidths: rows.map((r) => r.cells[0].getBoundingClientRect().width),
          broken: rows.flatMap((r) => window.qbLayout.brokenWords(r.cells[0].firstElementChild)),
          statusRights: rows.map((r) => r.querySelector('[data-testid="history-status"]').getBoundingClientRect().right),
          statusCut: rows.some((r) => {
            const s = r.querySelector('[data-testid="history-status"]');
            return s.scrollWidth > s.clientWidth + 1 || s.getBoundingClientRect().height > 40;
          }),
        };
      });
      assert.ok(facts.tableWidth <= facts.panelWidth + 1, `${where}: table ${facts.tableWidth} px in a ${facts.panelWidth} px card`);
      assert.ok(Math.min(...facts.nameWidths) >= 150, `${where}: the tweak column is ${Math.min(...facts.nameWidths)} px`);
      assert.deepEqual(facts.broken, [], `${where}: words broken in the tweak names`);
      assert.ok(Math.max(...facts.statusRights) <= facts.panelRight + 1, `${where}: the status column is cut`);
      assert.equal(facts.statusCut, false, `${where}: a status badge wraps or is cut`);
      await view.screenshot(`layout-history-${where}`);
    });
    await view.close();
  });
});

describe('the network tweak lists', () => {
  it('keep names on one line and the switches in one column, and a switch still changes the tweak', async () => {
    const view = await open('/network-optimiser');
    const { page } = view;
    await page.getByTestId('key-tweak-tcp-autotuning').getByRole('switch').waitFor();
    const listFacts = (selector) =>
      page.evaluate((sel) => {
        const rows = [...document.querySelectorAll(sel)];
        return rows.map((row) => {
          // The name: the Overview's second cell, the tweaks tab's title.
          const name = row.querySelector('[data-testid="key-tweak-name"], .font-medium') ?? row.children[1];
          const sw = row.querySelector('[role="switch"]');
          const dot = row.querySelector('span.rounded-full[aria-hidden]');
          const nameBox = window.qbLayout.box(name);
          const lineHeight = parseFloat(getComputedStyle(name).lineHeight);
          return {
            name: name.textContent,
            oneLine: nameBox.height <= lineHeight + 2 && name.scrollHeight <= name.clientHeight + 1,
            switchRight: window.qbLayout.box(sw).right,
            dot: dot ? [window.qbLayout.box(dot).width, window.qbLayout.box(dot).height] : null,
          };
        });
      }, selector);
    await atEverySize(view, async (where) => {
      await assertFits(page, where);
      const rows = await listFacts('[data-testid^="key-tweak-"]:not([data-testid="key-tweak-name"])');
      assert.equal(rows.length, 5, where);
      for (const row of rows) {
        assert.equal(row.oneLine, true, `${where}: "${row.name}" wraps`);
        assert.deepEqual(row.dot, [8, 8], `${where}: the dot of "${row.name}" is squashed`);
      }
      assert.equal(new Set(rows.map((r) => r.switchRight)).size, 1, `${where}: switches end at ${rows.map((r) => r.switchRight)}`);
      // The stat cards hold their values whole.
      const cut = await page.evaluate(() =>
        [...document.querySelectorAll('main .kesta-stat-card p:nth-child(2)')]
          .filter((p) => p.scrollWidth > p.clientWidth + 1)
          .map((p) => p.textContent),
      );
      assert.deepEqual(cut, [], `${where}: stat values cut`);
      await view.screenshot(`layout-network-overview-${where}`);
    });

    // The Overview's switch changes the tweak on the machine.
    await page.getByTestId('key-tweak-tcp-autotuning').getByRole('switch').click();
    await page.getByTestId('tweaks-active').filter({ hasText: '1/1' }).waitFor();
    assert.equal((await ctx.app.invoke('get_tweak_status', { tweakId: 'tcp-autotuning' })).isApplied, true);

    await page.getByRole('tab', { name: 'TCP/IP Tweaks' }).click();
    await page.getByTestId('network-tweak-tcp-autotuning').waitFor();
    await atEverySize(view, async (where) => {
      await assertFits(page, where);
      const cards = await page.evaluate(() =>
        [...document.querySelectorAll('main section, main .kesta-card')]
          .filter((c) => c.querySelector('[data-testid^="network-tweak-"]'))
          .map((c) => [...c.querySelectorAll('[data-testid^="network-tweak-"] [role="switch"]')].map((s) => Math.round(s.getBoundingClientRect().right))),
      );
      assert.ok(cards.length > 0, where);
      for (const rights of cards) assert.equal(new Set(rights).size, 1, `${where}: switches end at ${rights}`);
      await view.screenshot(`layout-network-tweaks-${where}`);
    });
    await page.getByTestId('network-tweak-tcp-autotuning').getByRole('switch').click();
    await page.waitForFunction(() => document.querySelector('[data-testid="network-tweak-tcp-autotuning"] [role="switch"]')?.getAttribute('aria-checked') === 'false');
    assert.equal((await ctx.app.invoke('get_tweak_status', { tweakId: 'tcp-autotuning' })).isApplied, false);
    await view.close();
  });
});

describe('PC Tweaks cards', () => {
  it('tint the icon tile by risk, and an opened card keeps its path in whole names and its icon and button in place', async () => {
    const tweaks = await ctx.app.invoke('get_available_tweaks');
    const view = await open('/pc-tweaks');
    const { page } = view;
    await page.getByTestId('tweak-menu-show-delay').waitFor();
    const tiles = await page.evaluate(() =>
      Object.fromEntries(
        [...document.querySelectorAll('[data-testid^="tweak-"]')].map((row) => [
          row.dataset.testid.slice('tweak-'.length),
          getComputedStyle(row.querySelector('[data-testid="row-icon"]') ?? row.firstElementChild).backgroundColor,
        ]),
      ),
    );
    const byRisk = new Map();
    for (const t of tweaks) {
      if (!tiles[t.id]) continue;
      byRisk.set(t.risk_rating, new Set([...(byRisk.get(t.risk_rating) ?? []), tiles[t.id]]));
    }
    assert.ok(byRisk.size >= 2, `risks shown: ${[...byRisk.keys()]}`);
    for (const [risk, colours] of byRisk) assert.equal(colours.size, 1, `${risk}: ${[...colours]}`);
    const colours = [...byRisk.values()].map((s) => [...s][0]);
    assert.equal(new Set(colours).size, byRisk.size, `one tint for every risk: ${JSON.stringify([...byRisk])}`);

    const card = page.getByTestId('tweak-menu-show-delay');
    const placeOf = () =>
      card.evaluate((row) => ({
        icon: window.qbLayout.box(row.querySelector('[data-testid="row-icon"]') ?? row.firstElementChild),
        button: window.qbLayout.box(row.querySelector('button[aria-label$="Reduce Menu Show Delay"]')),
      }));
    await card.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }).waitFor();
    await atEverySize(view, async (where) => {
      const closed = await placeOf();
      await card.getByRole('button', { name: 'Reduce Menu Show Delay details' }).click();
      const path = page.getByTestId('details-menu-show-delay').getByTestId('registry-Path');
      await path.waitFor();
      await page.waitForTimeout(300);
      await assertFits(page, where);
      assert.deepEqual(await placeOf(), closed, `${where}: the icon or the button moved when the card opened`);
      assert.deepEqual(await path.evaluate((el) => window.qbLayout.brokenWords(el, '\\')), [], `${where}: the path breaks inside a name`);
      await view.screenshot(`layout-pc-tweaks-open-${where}`);
      await card.getByRole('button', { name: 'Reduce Menu Show Delay details' }).click();
      await page.getByTestId('details-menu-show-delay').waitFor({ state: 'detached' });
    });
    // The card's own button still applies the tweak.
    await card.getByRole('button', { name: 'Apply Reduce Menu Show Delay' }).click();
    await card.getByRole('button', { name: 'Restore Reduce Menu Show Delay' }).waitFor();
    assert.equal((await ctx.app.invoke('get_tweak_status', { tweakId: 'menu-show-delay' })).isApplied, true);
    await view.close();
  });
});

describe('controls in a row of cards', () => {
  it('line up: the Gaming overview switches and the Advanced tweaks buttons', async () => {
    const view = await open('/gaming-optimisation');
    const { page } = view;
    // Game Mode can only be turned on, so its control is a button; the
    // other cards carry switches.
    await page.getByTestId('game-mode-control').locator('[data-tweak-row] button').waitFor();
    await atEverySize(view, async (where) => {
      const rows = await page.evaluate(() => {
        const byTop = new Map();
        for (const card of document.querySelectorAll('[data-testid^="feature-"]')) {
          const top = Math.round(card.getBoundingClientRect().top);
          const control = card.querySelector('[role="switch"], [data-tweak-row] button');
          byTop.set(top, [...(byTop.get(top) ?? []), Math.round(control.getBoundingClientRect().bottom)]);
        }
        return [...byTop.values()];
      });
      assert.ok(rows.some((r) => r.length > 1), `${where}: ${JSON.stringify(rows)}`);
      for (const ends of rows) assert.equal(new Set(ends).size, 1, `${where}: controls end at ${ends}`);
      // A button's words stay on one line.
      const lines = await page.evaluate(() => {
        const button = document.querySelector('[data-testid="game-mode-control"] [data-tweak-row] button');
        const range = document.createRange();
        range.selectNodeContents(button);
        return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size;
      });
      assert.equal(lines, 1, `${where}: the Game Mode button's label takes ${lines} lines`);
      await view.screenshot(`layout-gaming-overview-${where}`);
    });

    await page.goto(ctx.app.routeUrl('/advanced-tweaks'));
    await page.evaluate(installHelpers);
    await page.locator('[data-testid^="advanced-"] [data-tweak-row] button').first().waitFor();
    await atEverySize(view, async (where) => {
      const rights = await page.evaluate(() =>
        [...document.querySelectorAll('[data-testid^="advanced-"]:not([data-testid^="advanced-details"])')]
          .map((card) => card.querySelector('[data-tweak-row] button, [data-tweak-row] [data-testid="at-default"]'))
          .filter(Boolean)
          .map((b) => Math.round(b.getBoundingClientRect().right)),
      );
      assert.ok(rights.length > 1, where);
      assert.equal(new Set(rights).size, 1, `${where}: buttons end at ${rights}`);
      await view.screenshot(`layout-advanced-${where}`);
    });
    await view.close();
  });
});

describe('system monitor', () => {
  it('never scrolls sideways, its chart tooltip included, at every size', async () => {
    const view = await open('/system-monitor');
    const { page } = view;
    const trends = page.getByRole('region', { name: 'Historical Trends' });
    await trends.locator('.recharts-wrapper').waitFor({ timeout: 30_000 });
    await atEverySize(view, async (where) => {
      const box = await trends.locator('.recharts-wrapper').boundingBox();
      // The tooltip follows the pointer across the chart and hides when it leaves.
      for (const x of [0.5, 0.9, 0.99]) {
        await page.mouse.move(box.x + box.width * x, box.y + box.height / 2);
        await page.waitForTimeout(100);
      }
      await page.mouse.move(box.x + box.width / 2, box.y - 40);
      await page.waitForTimeout(150);
      await assertFits(page, `system monitor at ${where}`);
      const sideways = await page.evaluate(() => {
        window.scrollTo(10_000, window.scrollY);
        const x = window.scrollX;
        window.scrollTo(0, window.scrollY);
        return x;
      });
      assert.equal(sideways, 0, `system monitor at ${where} scrolls ${sideways} px sideways`);
    });
    await view.close();
  });
});
