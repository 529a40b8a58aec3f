// Debian's chromium, headless and driven by playwright-core, in a browser
// profile of its own that is removed when it closes: the browser tests and
// the first-paint benchmark open it the same way.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const chromiumPath = process.env.QB_CHROMIUM ?? '/usr/bin/chromium';

// `options` adds to playwright's launch options (reducedMotion,
// acceptDownloads, ...). Resolves with the context and `close()`.
export async function launchChromium(profilePrefix, options = {}) {
  const profile = mkdtempSync(join(tmpdir(), profilePrefix));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: 1400, height: 900 },
    ...options,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
