// The dashboard, monitor and hardware pages on simulated PCs that read
// unlike the default one, at the window sizes the program allows.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { WINDOW_SIZES, assertFits, launchBrowser, openPage, screenshotFromTop, startApp } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser({ reducedMotion: true });
});
after(async () => {
  await browser?.close();
});

const LONG_CPU = 'Intel(R) Core(TM) i9-14900KS 24-Core Processor with Hybrid Architecture @ 3.20GHz Engineering Sample';

// A registry string as the simulated machine stores it: UTF-16LE, ended by a 0.
const registryText = (text) => Buffer.from(`${text}\0`, 'utf16le').toString('hex');

function odd({ editSim }) {
  // The wireless adapter is the one up; the wired one is unplugged.
  editSim('network', (net) => {
    const [wired, wireless] = net.adapters;
    return {
      ...net,
      adapters: [
        { ...wired, ...{ alias: 'WLAN', ipv4: '10.0.0.23', gateway: '10.0.0.1', dhcp_dns: ['10.0.0.1'] } },
        { ...wireless, alias: 'Ethernet', status: 'Disconnected' },
      ],
    };
  });
  editSim('registry', (reg) => {
    const cpu = reg.HKEY_LOCAL_MACHINE.keys.HARDWARE.keys.DESCRIPTION.keys.System.keys.CentralProcessor.keys['0'];
    cpu.values.find((v) => v.name === 'ProcessorNameString').hex = registryText(LONG_CPU);
  });
}

// Nothing of the element's text is clipped: it is as wide as its content.
const unclipped = (locator) => locator.evaluate((el) => el.scrollWidth <= el.clientWidth + 1 && el.scrollHeight <= el.clientHeight + 1);

describe('system pages on an unusual PC', () => {
  it('WLAN is wireless, a long processor name is shown whole, and no drives is said so', async () => {
    const app = await startApp({ prepare: odd });
    try {
      const truth = await app.invoke('get_system_info');
      assert.equal(truth.network.adapter, 'WLAN');
      assert.equal(truth.cpu.name, LONG_CPU);

      const view = await openPage(app, browser.context, '/system-monitor');
      const { page } = view;
      const row = (panel, label) => page.getByRole('region', { name: panel }).getByTestId(`row-${label}`).getByTestId('row-value');
      await page.getByText('Network Details').waitFor();
      assert.equal(await row('Network Details', 'Adapter').textContent(), 'WLAN');
      assert.equal(await row('Network Details', 'Type').textContent(), 'Wireless');
      assert.equal(await row('System Details', 'OS').textContent(), truth.os.name);
      assert.equal(await row('System Details', 'Build').textContent(), truth.os.build);

      await view.navigate('Hardware Info');
      const cpuName = page.getByTestId('card-Processor').getByTestId('row-Name').getByTestId('row-value');
      await cpuName.waitFor();
      assert.equal(await cpuName.textContent(), LONG_CPU);
      assert.ok(await unclipped(cpuName), 'the processor name is cut off');
      const board = page.getByTestId('card-Motherboard').getByTestId('row-Model').getByTestId('row-value');
      assert.equal(await board.textContent(), truth.motherboard.model);
      assert.ok(await unclipped(board), 'the motherboard model is cut off');
      assert.equal(await page.getByTestId('card-Network').getByTestId('row-Type').getByTestId('row-value').textContent(), 'Wireless');
      await screenshotFromTop(view, 'hardware-info-long-names');
      await view.close();

      // The program always reports the system drive, so a machine without
      // one is made by taking the volumes out of its answers on the way.
      const bare = await openPage(app, browser.context, '/system-monitor');
      await bare.page.route('**/invoke', async (route) => {
        if (route.request().postDataJSON()?.cmd !== 'get_system_info') return route.fallback();
        const answer = await route.fetch();
        const info = await answer.json();
        await route.fulfill({ response: answer, json: { ...info, storage: [] } });
      });
      await bare.page.reload();
      await bare.page.getByText('Storage Details').waitFor();
      assert.equal(await bare.page.getByRole('region', { name: 'Storage Details' }).textContent(), 'Storage DetailsNo drives detected');
      await bare.navigate('Hardware Info');
      const storage = bare.page.getByTestId('card-Storage');
      await storage.getByText('No Drives Found').waitFor();
      assert.equal(await storage.getAttribute('data-status'), 'warning');
      assert.equal(await storage.getByTestId('card-status-text').textContent(), 'No drives detected');
      await screenshotFromTop(bare, 'hardware-info-no-drives');
      await bare.close();
    } finally {
      await app.stop();
    }
  });
});

describe('dashboard and hardware on the default PC', () => {
  it('a double click on Export JSON saves one file', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/hardware-info');
      const { page } = view;
      const downloads = [];
      page.on('download', (d) => downloads.push(d.suggestedFilename()));
      await page.getByRole('button', { name: 'Export JSON' }).dblclick();
      await page.waitForTimeout(2500);
      assert.equal(downloads.length, 1, downloads.join(', '));
      // Once the button is free again, the next click saves the next file.
      await page.getByRole('button', { name: 'Export JSON' }).click();
      await page.waitForTimeout(500);
      assert.equal(downloads.length, 2);
      await view.close();
    } finally {
      await app.stop();
    }
  });

  it('the cards come first, the chart after; every page fits at each window size', async () => {
    const app = await startApp();
    try {
      const view = await openPage(app, browser.context, '/dashboard');
      const { page } = view;
      // The chart library is asked for only once the cards are in the page.
      await page.addInitScript(() => {
        new MutationObserver((_, observer) => {
          if (!document.querySelector('[data-testid="stat-CPU Usage"]')) return;
          window.cardsAt = performance.now();
          observer.disconnect();
        }).observe(document, { childList: true, subtree: true });
      });
      await page.reload();
      await page.getByTestId('usage-history').waitFor();
      const [cardsAt, chartAt] = await page.evaluate(() => [
        window.cardsAt,
        performance.getEntriesByType('resource').find((e) => /\/assets\/charts-/.test(e.name))?.startTime,
      ]);
      assert.ok(cardsAt !== undefined && chartAt !== undefined && chartAt >= cardsAt, `cards at ${cardsAt} ms, chart library at ${chartAt} ms`);
      // Other pages do not fetch it.
      const scripts = [];
      page.on('request', (r) => r.resourceType() === 'script' && scripts.push(new URL(r.url()).pathname));
      scripts.length = 0;
      await view.navigate('Hardware Info');
      await page.getByText('Export Hardware Report').waitFor();
      assert.deepEqual(scripts.filter((s) => /\/charts-/.test(s)), []);

      const pages = [
        ['dashboard', '[data-testid="usage-history"]'],
        ['system-monitor', 'text=CPU Details'],
        ['hardware-info', 'text=Export Hardware Report'],
        ['system-scanner', 'text=No Scan Results'],
        ['kesta-ai', '[data-testid="ai-status-chip"]'],
      ];
      for (const [width, height] of WINDOW_SIZES) {
        await page.setViewportSize({ width, height });
        for (const [slug, ready] of pages) {
          await page.goto(app.routeUrl(`/${slug}`));
          await page.locator(ready).first().waitFor();
          if (slug === 'system-scanner') {
            await page.getByRole('button', { name: 'Run First Scan' }).click();
            await page.getByTestId('scan-footer').waitFor({ timeout: 15_000 });
          }
          await page.waitForTimeout(300);
          await assertFits(page, `${slug} at ${width}x${height}`);
          await screenshotFromTop(view, `${slug}-${width}x${height}`);
        }
        await view.navigate('Dashboard');
        await page.getByTestId('stat-tiles').waitFor();
        // Each tile keeps room for its figure; each quick action holds its text.
        const tiles = await page.getByTestId('stat-tiles').locator(':scope > *').evaluateAll((els) => els.map((e) => e.getBoundingClientRect().width));
        assert.ok(Math.min(...tiles) >= 220, `tiles ${tiles.map(Math.round)} at ${width}px`);
        const actions = page.getByRole('region', { name: 'Quick Actions' }).getByRole('button');
        for (const action of await actions.all()) assert.ok(await unclipped(action), `${await action.textContent()} spills out at ${width}px`);
        const profile = page.getByRole('region', { name: 'Quick Actions' }).getByRole('button', { name: /Apply Profile/ });
        const [box, text] = await Promise.all([profile.boundingBox(), profile.getByText('Gaming/Balanced').boundingBox()]);
        assert.ok(text.x + text.width <= box.x + box.width, `"Gaming/Balanced" leaves its button at ${width}px`);
      }
      await page.setViewportSize({ width: 1400, height: 900 });
      await view.close();
    } finally {
      await app.stop();
    }
  });
});
