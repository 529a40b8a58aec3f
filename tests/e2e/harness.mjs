// Browser test harness: the real native program in loopback mode on a fresh
// (or prepared) data folder and simulated PC, Debian's chromium driven by
// playwright-core, and helpers to see what a page sent and what changed on
// the simulated machine.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { launchChromium } from './chromium.mjs';

export const root = resolve(import.meta.dirname, '../..');
const binary = resolve(root, process.env.QB_BINARY ?? 'build/asan/quillbright');
const invokeTool = resolve(dirname(binary), 'quillbright-invoke');
export const artifacts = resolve(root, 'build/test-artifacts/pages');

// Every route of the program, in the sidebar's order.
export const ROUTES = [
  'dashboard', 'system-monitor', 'hardware-info', 'pc-tweaks', 'gaming-optimisation', 'performance',
  'power-management', 'windows-debloat', 'privacy', 'advanced-tweaks', 'mouse-keyboard', 'network-optimiser',
  'clean-pc', 'kesta-ai', 'restore-centre', 'optimisation-history', 'profiles', 'settings', 'system-scanner',
];
const childEnv = { ASAN_OPTIONS: 'detect_leaks=0' };

// Starts `quillbright --serve` on a new data folder. `prepare` may change
// the simulated machine before the program starts: it gets `editSim(area,
// change)`, which edits simulated-windows/{area}.json of a freshly seeded
// machine (`change` receives the parsed file and may return a new one).
// `nofile` lowers the program's descriptor limit; `env` adds to its
// environment; `program` runs another build of the program than the one
// the tests are given; `dataHome` starts it on a data folder of the
// caller's (which outlives the program).
export async function startApp({ prepare, nofile, env: extraEnv, program = binary, dataHome: given } = {}) {
  const dataHome = given ?? mkdtempSync(join(tmpdir(), 'qb-e2e-data-'));
  const simFolder = join(dataHome, 'com.quillbright.desktop', 'simulated-windows');
  const env = { ...process.env, ...childEnv, ...extraEnv, XDG_DATA_HOME: dataHome };
  if (prepare) {
    // One quick run seeds the machine, so there are files to edit.
    execFileSync(invokeTool, ['check_admin'], { env, stdio: 'ignore' });
    await prepare({
      simFolder,
      editSim(area, change) {
        const file = join(simFolder, `${area}.json`);
        const doc = JSON.parse(readFileSync(file, 'utf8'));
        const next = change(doc) ?? doc;
        writeFileSync(file, `${JSON.stringify(next, null, 2)}\n`);
      },
    });
  }
  const command = [program, '--serve', '--port', '0'];
  // prlimit runs the program in its own place, so the pid is the program's.
  if (nofile) command.unshift('prlimit', `--nofile=${nofile}:${nofile}`, '--');
  const child = spawn(command[0], command.slice(1), { cwd: root, env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (c) => (stderr += c));
  const exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  const url = await new Promise((resolveUrl, reject) => {
    let out = '';
    child.stdout.on('data', (c) => {
      out += c;
      const m = /serving at (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{64}))/.exec(out);
      if (m) resolveUrl(m[1]);
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`${binary} ended (${code}) before serving:\n${out}\n${stderr}`)));
  });
  const parsed = new URL(url);
  const app = {
    url,
    origin: parsed.origin,
    port: Number(parsed.port),
    token: parsed.searchParams.get('token'),
    pid: child.pid,
    dataHome,
    simFolder,
    // The address of a route, carrying this run's token.
    routeUrl: (route) => `${parsed.origin}${route}?token=${parsed.searchParams.get('token')}`,
    // One command straight to the native side, as the page would send it.
    invoke: (cmd, args = {}) => invokeOver(app, cmd, args),
    // A raw invoke body, for bodies no page would send.
    post: (body) => postInvoke(app, body),
    readSim: (area) => JSON.parse(readFileSync(join(simFolder, `${area}.json`), 'utf8')),
    stderr: () => stderr,
    // Resolves with the program's exit code and signal once it has ended.
    exited,
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        const { code, signal } = await exited;
        // A clean stop on SIGTERM also shows the sanitizers found nothing.
        assert.equal(signal, null, stderr);
        assert.equal(code, 0, stderr);
      }
      if (!given) rmSync(dataHome, { recursive: true, force: true });
    },
  };
  return app;
}

// One command through the command-line tool on the app's data folder: a
// change made by another program, behind the page's back.
export function invokeWithTool(app, cmd, args = {}) {
  const out = execFileSync(invokeTool, [cmd, JSON.stringify(args)], { env: { ...process.env, ...childEnv, XDG_DATA_HOME: app.dataHome } });
  return JSON.parse(String(out).trim());
}

function invokeOver(app, cmd, args) {
  return postInvoke(app, JSON.stringify({ cmd, args })).then(({ status, outcome, text }) => {
    if (status === 200 && outcome === 'ok') return JSON.parse(text);
    throw new Error(text);
  });
}

// POSTs `body` to /invoke as the page would, with this run's token and
// origin (`app` needs only its port, origin and token); answers the status,
// the outcome header and the text as they came.
export function postInvoke(app, body) {
  return new Promise((resolveReply, reject) => {
    const req = request(
      {
        host: '127.0.0.1',
        port: app.port,
        path: '/invoke',
        method: 'POST',
        headers: {
          Host: `127.0.0.1:${app.port}`,
          Origin: app.origin,
          'X-Quillbright-Token': app.token,
          'Content-Type': 'application/json',
          'Content-Length': Buffer.byteLength(body),
        },
      },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (c) => (text += c));
        res.on('end', () =>
          resolveReply({ status: res.statusCode, outcome: res.headers['x-quillbright-outcome'], text }),
        );
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

// The text of a finished download. Read through its stream, which a browser
// shared by the whole run (see chromium.mjs) also serves, where the file
// itself lies in that browser's folder.
export async function downloadedText(download) {
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks).toString('utf8');
}

export function launchBrowser({ reducedMotion } = {}) {
  return launchChromium('qb-e2e-profile-', {
    reducedMotion: reducedMotion ? 'reduce' : 'no-preference',
    acceptDownloads: true,
  });
}

// Opens `route` of `app` in a new tab and watches it: every command it
// sends, injected failures, dialog answers, page errors and the error screen.
export async function openPage(app, context, route, { waitFor } = {}) {
  const page = await context.newPage();
  const commands = [];
  const failures = new Map();
  const dialogAnswers = [];
  const dialogs = [];
  const pageErrors = [];
  page.on('pageerror', (err) => pageErrors.push(String(err?.stack ?? err)));
  // Every question is the page's own dialog: an engine box can open behind
  // the window of an elevated program, so one opening fails the page.
  const engineDialogs = [];
  page.on('dialog', async (dialog) => {
    engineDialogs.push({ type: dialog.type(), message: dialog.message() });
    await dialog.dismiss();
  });
  const progress = { answered: 0 };
  const questions = watchQuestions(page, dialogAnswers, dialogs, progress);
  // The page's own clock at each command it sends: on a busy machine the
  // route below may hear of a request a second or more after it left, which
  // blurs the time between two of them.
  await page.addInitScript(() => {
    const send = window.fetch;
    window.__qbSentAt = [];
    window.fetch = function (input, init) {
      if (String(input).endsWith('/invoke') && typeof init?.body === 'string') {
        window.__qbSentAt.push({ cmd: JSON.parse(init.body).cmd, at: Date.now() });
      }
      return send.apply(this, arguments);
    };
  });
  await page.route('**/invoke', async (r) => {
    const sent = r.request().postDataJSON();
    commands.push({ cmd: sent.cmd, args: sent.args ?? {}, at: Date.now() });
    const text = failures.get(sent.cmd);
    if (text !== undefined) await r.fulfill({ status: 500, contentType: 'text/plain', body: text });
    else await r.continue();
  });
  await page.goto(app.routeUrl(route));
  await page.getByTestId('topbar').or(page.getByLabel('Start-up steps')).first().waitFor();
  if (waitFor) await page.locator(waitFor).first().waitFor();

  const view = {
    page,
    commands,
    dialogs,
    // How many questions have been answered and closed.
    get questionsAnswered() {
      return progress.answered;
    },
    sent: (cmd) => commands.filter((c) => c.cmd === cmd),
    // When the page sent each `cmd` since it was loaded, by its own clock.
    sentAt: async (cmd) => (await page.evaluate(() => window.__qbSentAt)).filter((c) => c.cmd === cmd).map((c) => c.at),
    // Later calls of `cmd` fail with `text`, as the native side's refusal would.
    failCommand: (cmd, text) => failures.set(cmd, text),
    restoreCommand: (cmd) => failures.delete(cmd),
    // Answers for the next questions: true = OK, a text = typed and OK,
    // false or null = Cancel; a function is called with the open dialog
    // (a locator) and its result is the answer. Unanswered questions are
    // cancelled.
    answerDialogs: (...answers) => dialogAnswers.push(...answers),
    async navigate(label) {
      await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: label, exact: true }).click();
    },
    // The notification list as the top bar shows it, newest first.
    async notifications() {
      const bell = page.getByRole('button', { name: /^Notifications/ });
      const list = page.getByRole('region', { name: 'Notification list' });
      // A question that opens meanwhile takes the focus, and the list closes
      // with it: open it again rather than wait for a list that is gone.
      for (let tries = 1; ; tries += 1) {
        await bell.click();
        try {
          await list.waitFor({ timeout: 3000 });
          break;
        } catch (err) {
          if (tries === 5) throw err;
        }
      }
      const rows = await list.getByTestId('notification').evaluateAll((items) =>
        items.map((li) => ({
          type: li.getAttribute('data-type'),
          title: li.querySelector('[data-testid="notification-title"]')?.textContent ?? '',
          message: li.querySelector('[data-testid="notification-message"]')?.textContent ?? '',
        })),
      );
      await bell.click();
      return rows;
    },
    // Empties the bell's list, which takes every toast with it: a toast
    // lies over the page's bottom-right corner for its few seconds.
    async clearNotices() {
      const bell = page.getByRole('button', { name: /^Notifications/ });
      await bell.click();
      const clear = page.getByRole('button', { name: 'Clear all' });
      if (await clear.count()) await clear.click();
      else await bell.click();
      await page.getByTestId('toast').first().waitFor({ state: 'detached' });
    },
    async screenshot(name) {
      mkdirSync(artifacts, { recursive: true });
      await page.screenshot({ path: join(artifacts, `${name}.png`), fullPage: true });
    },
    // Fails the test on an uncaught page error or the error screen.
    async assertHealthy() {
      assert.deepEqual(pageErrors, [], 'the page threw');
      assert.deepEqual(engineDialogs, [], "the page opened the engine's own dialog box");
      assert.deepEqual(questions.failures, [], 'answering a question failed');
      const crashed = await page.getByText('Something went wrong').count();
      assert.equal(crashed, 0, 'the page shows the error screen');
    },
    async close() {
      await view.assertHealthy();
      await page.close();
      await questions.done;
    },
  };
  return view;
}

// Answers the page's questions (its in-page question dialog) from
// `answers` as they open, one at a time, and records each as
// { type: 'confirm' | 'prompt', message } (with its `title` when it has
// one) in `asked`. Runs until the page closes.
function watchQuestions(page, answers, asked, progress) {
  const failures = [];
  const open = page.locator('[data-testid="question-dialog"]');
  const done = (async () => {
    while (!page.isClosed()) {
      // Short waits, over and over: one long wait polls ever more slowly,
      // and a question would sit open for up to a second.
      try {
        await open.waitFor({ timeout: 250 });
      } catch {
        continue; // none yet, or the page closed
      }
      try {
        const dialog = open.first();
        const id = await dialog.getAttribute('data-question-id');
        const type = await dialog.getAttribute('data-kind');
        const message = await dialog.getByTestId('question-text').textContent();
        // A titled question (the risk question) is recorded with its title.
        const titled = dialog.getByTestId('question-title');
        asked.push((await titled.count()) > 0 ? { type, title: await titled.textContent(), message } : { type, message });
        let answer = answers.length > 0 ? answers.shift() : null;
        if (typeof answer === 'function') answer = await answer(dialog);
        if (typeof answer === 'string') await dialog.getByRole('textbox').fill(answer);
        // Yes is the dialog's submit button, whatever its word ("OK", "I Understand, Apply").
        const yes = answer === true || typeof answer === 'string';
        await (yes ? dialog.locator('button[type="submit"]') : dialog.getByRole('button', { name: 'Cancel', exact: true })).click();
        // The next question may take its place straight away.
        await page.locator(`[data-testid="question-dialog"][data-question-id="${id}"]`).waitFor({ state: 'detached' });
        progress.answered += 1;
      } catch (err) {
        if (page.isClosed()) return;
        failures.push(String(err?.stack ?? err));
        return;
      }
    }
  })();
  return { done, failures };
}

// One registry value of the simulated PC as text ("NotSet" when absent),
// read from the machine's own file rather than through a command.
export function registryValue(app, hive, path, name) {
  let node = app.readSim('registry')[hive];
  for (const part of path.split('\\')) {
    const keys = node?.keys ?? {};
    const key = Object.keys(keys).find((k) => k.toLowerCase() === part.toLowerCase());
    node = key === undefined ? undefined : keys[key];
  }
  const entry = node?.values?.find((v) => v.name.toLowerCase() === name.toLowerCase());
  if (!entry) return 'NotSet';
  const bytes = Buffer.from(entry.hex, 'hex');
  if (entry.type === 4) return String(bytes.readUInt32LE(0));
  return bytes.toString('utf16le').replace(/\0+$/, '');
}

// Every value of a registry document (the simulated machine's registry
// area), keyed "HIVE\\path\\name" in lower case, to its type and data.
function registryEntries(registry) {
  const out = new Map();
  const walk = (node, path) => {
    for (const v of node?.values ?? []) out.set(`${path}\\${v.name}`.toLowerCase(), `${v.type}:${v.hex}`);
    for (const [key, child] of Object.entries(node?.keys ?? {})) walk(child, `${path}\\${key}`);
  };
  for (const [hive, node] of Object.entries(registry)) walk(node, hive);
  return out;
}

// The values that differ between two readings of the registry area (added,
// removed or changed), sorted, as registryEntries keys them.
export function changedRegistryValues(before, after) {
  const [a, b] = [registryEntries(before), registryEntries(after)];
  return [...new Set([...a.keys(), ...b.keys()])].filter((k) => a.get(k) !== b.get(k)).sort();
}

export const HKCU = 'HKEY_CURRENT_USER';

// Fixed bars stay where the page was scrolled to in a full-page shot.
export async function screenshotFromTop(view, name) {
  await view.page.evaluate(() => window.scrollTo(0, 0));
  await view.screenshot(name);
}

export async function noticeCount(page) {
  const label = await page.getByRole('button', { name: /^Notifications/ }).getAttribute('aria-label');
  return Number(/\((\d+)\)/.exec(label ?? '')?.[1] ?? 0);
}

// Runs `action` and answers the one notice it added (the newest).
export async function noticeAfter(view, action) {
  const before = await noticeCount(view.page);
  await action();
  await view.page.waitForFunction(
    (n) => document.querySelector('[aria-label^="Notifications ("]')?.getAttribute('aria-label') === `Notifications (${n})`,
    before + 1,
  );
  const [newest] = await view.notifications();
  return newest;
}

export async function waitForNotice(view, title) {
  for (let i = 0; i < 100; i += 1) {
    const found = (await view.notifications()).find((n) => n.title === title);
    if (found) return found;
    await view.page.waitForTimeout(100);
  }
  assert.fail(`no notice "${title}"`);
}

// The window sizes the layout is checked at: the narrowest it targets, a
// 1366 x 768 laptop screen (where the window is held to the screen and the
// pages scroll inside it), the default, and a full-HD screen.
export const WINDOW_SIZES = [
  [1024, 768],
  [1366, 768],
  [1400, 900],
  [1920, 1080],
];

// How many pixels the page is wider than it may be: the document against
// the window, and the `main` column against its own box (a column that
// clips or scrolls sideways hides its overflow from the document). Zero or
// less where it fits.
export function overflow(page) {
  return page.evaluate(() => {
    const main = document.querySelector('main');
    return {
      document: document.documentElement.scrollWidth - window.innerWidth,
      main: main ? main.scrollWidth - main.clientWidth : 0,
    };
  });
}

export async function assertFits(page, where) {
  const over = await overflow(page);
  assert.ok(over.document <= 0, `${where}: the document is ${over.document} px wider than the window`);
  assert.ok(over.main <= 0, `${where}: the main column overflows its area by ${over.main} px`);
}

// A screenshot of the page at each window size, named "{name}-{w}x{h}",
// failing when the page does not fit (see `overflow`). `shoot(view, name)`
// takes the picture. The window is left at the default size.
export async function screenshotsAtEverySize(view, name, { shoot = screenshotFromTop } = {}) {
  for (const [width, height] of WINDOW_SIZES) {
    await view.page.setViewportSize({ width, height });
    // Layout that follows the size through a resize listener settles first.
    await view.page.waitForTimeout(300);
    await assertFits(view.page, `${name} at ${width}x${height}`);
    await shoot(view, `${name}-${width}x${height}`);
  }
  await view.page.setViewportSize({ width: 1400, height: 900 });
}

// Waits for the page's `count`th question to have been answered and closed
// (a busy machine may take seconds), then gives the page a moment to send
// whatever the answer leads to; answers that question.
export async function answered(view, count) {
  const deadline = Date.now() + 20_000;
  while (view.questionsAnswered < count && Date.now() < deadline) await new Promise((r) => setTimeout(r, 25));
  assert.equal(view.dialogs.length, count, 'the page asked');
  assert.equal(view.questionsAnswered, count, 'the question was answered');
  await view.page.evaluate(() => new Promise((r) => setTimeout(r, 150)));
  return view.dialogs[count - 1];
}

// One program and one browser for the tests of the enclosing file or
// describe: started before them, stopped after them. `setup(app)` runs once
// both are up. The returned object holds `app` and `browser` once started,
// and `open(route, options)` opens a page of that app in that browser.
export function appAndBrowser({ app: appOptions, browser: browserOptions, setup } = {}) {
  const ctx = {
    app: undefined,
    browser: undefined,
    open: (route, options) => openPage(ctx.app, ctx.browser.context, route, options),
  };
  before(async () => {
    // Both start together; when one fails the other is still kept, so the
    // after hook stops it rather than leaving a program or browser behind.
    const [browser, app] = await Promise.allSettled([launchBrowser(browserOptions), startApp(appOptions)]);
    ctx.browser = browser.value;
    ctx.app = app.value;
    for (const started of [browser, app]) if (started.status === 'rejected') throw started.reason;
    if (setup) await setup(ctx.app);
  });
  after(async () => {
    await ctx.browser?.close();
    await ctx.app?.stop();
  });
  return ctx;
}
