// Runs browser test files through node's test runner, JOBS at once and
// started in the order given (`node --test` sorts its files by name, which
// would leave a long file running alone at the end). With --browser, one
// chromium serves the whole run: each file opens its contexts in it
// (QB_BROWSER_ENDPOINT, see tests/e2e/chromium.mjs) instead of starting a
// browser of its own. Prints what `node --test` prints and exits as it does.
//   node scripts/e2e-run.mjs [--browser] --jobs N FILE ...
import { run } from 'node:test';
import { spec, tap } from 'node:test/reporters';
import { parseArgs } from 'node:util';
import { launchSharedChromium } from '../tests/e2e/chromium.mjs';

const { values, positionals: files } = parseArgs({
  options: { browser: { type: 'boolean', default: false }, jobs: { type: 'string', default: '2' } },
  allowPositionals: true,
});
const concurrency = Number(values.jobs);
if (!Number.isInteger(concurrency) || concurrency < 1 || files.length === 0) {
  console.error('usage: node scripts/e2e-run.mjs [--browser] --jobs N FILE ...');
  process.exit(2);
}

const browser = values.browser ? await launchSharedChromium() : undefined;
if (browser) process.env.QB_BROWSER_ENDPOINT = browser.wsEndpoint();
let failed = false;
try {
  const stream = run({ files, concurrency });
  stream.on('test:fail', () => {
    failed = true;
  });
  const reporter = process.stdout.isTTY ? stream.compose(new spec()) : stream.compose(tap);
  reporter.pipe(process.stdout);
  await new Promise((resolve, reject) => {
    reporter.on('end', resolve);
    reporter.on('error', reject);
  });
} finally {
  await browser?.close();
}
process.exitCode = failed ? 1 : 0;
