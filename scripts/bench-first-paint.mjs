// Warm reload to first paint, two servers of the same front end side by side:
// Debian's chromium (headless, driven by playwright-core, as the browser
// tests drive it) opens each page once so its cache is warm, then reloads it
// again and again, one side after the other (the side that goes first
// alternates by round), and takes the first contentful paint of each reload
// (the first paint where a page has none), letting the page settle between. Each side has its own browser
// profile, so neither reload finds the other's copies.
//
// Usage: node scripts/bench-first-paint.mjs ROUNDS RELOADS NAME=URL NAME=URL
// Prints one JSON object: for each name, the paint times in milliseconds by
// round, the page shell's answer time of each reload, and what one reload
// asked the server for (by the page's own
// resource timing: a copy taken from the cache transfers nothing).
//
//        node scripts/bench-first-paint.mjs record URL INVOKE_PATH OUT.json
// opens the page and reloads it once, and writes every command it sent to
// INVOKE_PATH with our server's answer (status, outcome, type and body),
// keyed by the request body, so that a static server can give another
// server's copy of the page the same answers.
import { writeFileSync } from 'node:fs';
import { launchChromium } from '../tests/e2e/chromium.mjs';

const [rounds, reloads, ...sides] = process.argv.slice(2);

async function record(url, invokePath, out) {
  const browser = await launchChromium('qb-bench-record-');
  const answers = {};
  const taken = [];
  try {
    const page = browser.context.pages()[0] ?? (await browser.context.newPage());
    page.on('response', (response) => {
      const request = response.request();
      if (request.method() !== 'POST' || new URL(request.url()).pathname !== invokePath) return;
      taken.push(
        response.text().then((body) => {
          const headers = response.headers();
          answers[request.postData() ?? ''] = {
            status: response.status(),
            outcome: headers['x-quillbright-outcome'] ?? '',
            type: headers['content-type'] ?? 'application/json',
            body,
          };
        }),
      );
    });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForLoadState('networkidle');
    await page.reload({ waitUntil: 'load' });
    await page.waitForLoadState('networkidle');
    await Promise.all(taken);
  } finally {
    await browser.close();
  }
  writeFileSync(out, JSON.stringify(answers));
}

if (rounds === 'record') {
  await record(reloads, sides[0], sides[1]);
  process.exit(0);
}

async function open(url) {
  const browser = await launchChromium('qb-bench-paint-');
  const { context } = browser;
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(url, { waitUntil: 'load' });
  await firstPaint(page);
  await settle(page);
  return {
    page,
    close: browser.close,
  };
}

// The paint entry of the document now shown, waited for: a page's first
// render may come after its load event.
function firstPaint(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const pick = () => {
          const paints = performance.getEntriesByType('paint');
          const entry =
            paints.find((e) => e.name === 'first-contentful-paint') ?? paints.find((e) => e.name === 'first-paint');
          return entry ? entry.startTime : null;
        };
        const found = pick();
        if (found !== null) return resolve(found);
        const observer = new PerformanceObserver(() => {
          const at = pick();
          if (at !== null) {
            observer.disconnect();
            resolve(at);
          }
        });
        observer.observe({ type: 'paint', buffered: true });
        setTimeout(() => reject(new Error('no paint within 10 s')), 10000);
      }),
  );
}

// A reload comes after the page has settled, as a person's would: the
// answers it was still waiting for (a system overview takes a while to
// gather) would otherwise keep the server busy through the next reload's
// start, a cost of reloading mid-load rather than of a reload.
function settle(page) {
  return page.waitForLoadState('networkidle');
}

// How long the server took over the page shell of this reload (a 304 when
// warm), from the request going out to the answer's last byte.
function pageAnswer(page) {
  return page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    return nav.responseEnd - nav.requestStart;
  });
}

// What the reload just made asked of the server: the page itself and every
// file that was not taken from the cache (a 304 transfers its head only).
function requestsMade(page) {
  return page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    const fetched = performance
      .getEntriesByType('resource')
      .filter((e) => e.transferSize > 0)
      .map((e) => `${new URL(e.name).pathname} (${e.transferSize} B)`);
    const cached = performance.getEntriesByType('resource').filter((e) => e.transferSize === 0).length;
    return { page: `${nav.responseStatus ?? '?'} (${nav.transferSize} B)`, fetched, cached };
  });
}

const named = sides.map((s) => {
  const at = s.indexOf('=');
  return { name: s.slice(0, at), url: s.slice(at + 1) };
});
const opened = [];
try {
  for (const side of named) opened.push({ ...side, ...(await open(side.url)), rounds: [], pageAnswers: [] });
  for (let r = 0; r < Number(rounds); r += 1) {
    const order = r % 2 === 0 ? opened : [...opened].reverse();
    for (const side of opened) side.rounds.push([]);
    for (let i = 0; i < Number(reloads); i += 1) {
      for (const side of order) {
        await side.page.reload({ waitUntil: 'load' });
        side.rounds[r].push(await firstPaint(side.page));
        side.pageAnswers.push(await pageAnswer(side.page));
        await settle(side.page);
      }
    }
  }
  const out = {};
  for (const side of opened) {
    out[side.name] = { rounds: side.rounds, pageAnswers: side.pageAnswers, requests: await requestsMade(side.page) };
  }
  process.stdout.write(`${JSON.stringify(out)}\n`);
} finally {
  for (const side of opened) await side.close();
}
