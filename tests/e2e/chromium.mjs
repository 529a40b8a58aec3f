// Debian's chromium, headless and driven by playwright-core. The browser
// tests and the first-paint benchmark open it the same way: in a browser
// profile of its own that is removed when it closes, or, when
// QB_BROWSER_ENDPOINT names a browser that scripts/test-e2e started for the
// whole run, as a fresh context of that browser (its own storage, cache,
// permissions and downloads, gone when it closes) rather than a browser
// started anew for each test file.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const chromiumPath = process.env.QB_CHROMIUM ?? '/usr/bin/chromium';
const launchOptions = {
  executablePath: chromiumPath,
  headless: true,
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ],
};
const contextOptions = { viewport: { width: 1400, height: 900 } };

// `options` adds to playwright's context options (reducedMotion,
// acceptDownloads, ...). Resolves with the context and `close()`.
export async function launchChromium(profilePrefix, options = {}) {
  const endpoint = process.env.QB_BROWSER_ENDPOINT;
  if (endpoint) {
    const browser = await chromium.connect(endpoint);
    try {
      const context = await browser.newContext({ ...contextOptions, ...options });
      return {
        context,
        async close() {
          await context.close();
          await browser.close(); // only leaves the shared browser
        },
      };
    } catch (err) {
      await browser.close();
      throw err;
    }
  }
  const profile = mkdtempSync(join(tmpdir(), profilePrefix));
  const context = await chromium.launchPersistentContext(profile, { ...launchOptions, ...contextOptions, ...options });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// One browser for many test processes: they reach it at `wsEndpoint()`
// (QB_BROWSER_ENDPOINT) until `close()`.
export function launchSharedChromium() {
  return chromium.launchServer(launchOptions);
}
