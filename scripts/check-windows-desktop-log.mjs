// Reads the fake WebView2 loader's log of one run of quillbright.exe under
// Wine (scripts/test-windows-desktop) and checks what the program did:
// its windows, what it served, what it refused and how it answered the
// played pages. Prints each failed check and exits 1 when there is one.
//
//   node scripts/check-windows-desktop-log.mjs SCENARIO LOG EXIT_CODE
import { readFileSync } from 'node:fs';
import { scenarioNamed } from './windows-desktop-scenarios.mjs';

const [scenario, logPath, exitText] = process.argv.slice(2);
if (!scenario || !logPath || exitText === undefined) {
  console.error('usage: node check-windows-desktop-log.mjs SCENARIO LOG EXIT_CODE');
  process.exit(2);
}
if (!scenarioNamed(scenario)) {
  console.error(`check-windows-desktop-log: "${scenario}" is not a scenario of the fake engine's list (scenarios.json)`);
  process.exit(2);
}
const exitCode = Number(exitText);
const ORIGIN = 'http://quillbright.localhost';

const events = readFileSync(logPath, 'utf8')
  .split('\n')
  .filter((line) => line.trim() !== '')
  .map((line, index) => {
    try {
      return { ...JSON.parse(line), index };
    } catch {
      return { ev: 'unreadable_line', line, index };
    }
  });

const failures = [];
const passed = [];
function check(ok, what, detail) {
  if (ok) passed.push(what);
  else failures.push(detail === undefined ? what : `${what}: ${typeof detail === 'string' ? detail : JSON.stringify(detail)}`);
  return ok;
}
const all = (ev, pred = () => true) => events.filter((e) => e.ev === ev && pred(e));
const first = (ev, pred) => all(ev, pred)[0];

// --- which window is which ----------------------------------------------------
const labels = {};
for (const nav of all('navigate')) {
  if (labels[nav.window]) continue;
  if (nav.uri === `${ORIGIN}/splash`) labels[nav.window] = 'splash';
  else if (nav.uri === `${ORIGIN}/`) labels[nav.window] = 'main';
}
const windowOf = Object.fromEntries(Object.entries(labels).map(([w, l]) => [l, w]));
const { splash, main } = windowOf;

check(all('unreadable_line').length === 0, 'every log line is JSON', all('unreadable_line').map((e) => e.line));
check(all('wrong_thread').length === 0, 'the engine is called on the UI thread only', all('wrong_thread'));
check(all('fake_error').length === 0, 'the fake ran without trouble of its own', all('fake_error'));

// --- start-up -------------------------------------------------------------------
const version = first('version_asked');
const environment = all('environment_requested');
const created = all('window_created', (e) => e.title === 'Quillbright');
check(version, 'the runtime version is asked for');
// A log-off that another program cancels takes the engine with it: the
// program starts it again.
const environments = scenario === 'log-off-cancelled' ? 2 : 1;
check(environment.length === environments, `${environments === 1 ? 'one environment is' : 'two environments are'} created`,
  environment.length);
if (version && created.length) {
  check(version.index < created[0].index, 'the runtime is checked before any window is created');
}
if (environment[0]) {
  check(environment[0].apartment === 'sta', 'the engine starts in a single-threaded apartment', environment[0].apartment);
  check(/[\\/]AppData[\\/]Local[\\/]com\.quillbright\.desktop[\\/]webview2$/i.test(environment[0].user_data_folder || ''),
    "the engine's data lives in the app's folder under the local (not roaming) application data", environment[0].user_data_folder);
  check(environment[0].background_env === 'FF0D0D0D',
    'the engine starts with the windows\' background colour, before any view exists', environment[0].background_env);
}

// A message box of the program as the user meets it: nothing of the
// program above it (the always-on-top splash least of all).
const boxes = all('message_box');
function checkBox(box, what, pattern) {
  if (!check(box, `${what}: the user is told in a message box`)) return;
  check(pattern.test(box.text), `${what}: the box says what failed`, box.text);
  check(box.visible && box.above.length === 0, `${what}: the box is not hidden under a window of the program`, box);
}
// A box opened inside one of the engine's handlers runs its message loop
// there, which the engine does not allow: every box waits for the loop.
check(boxes.every((b) => !b.in_handler), 'no message box opens inside a handler of the engine',
  boxes.filter((b) => b.in_handler));
const FULL = ['handover', 'silent', 'visibility', 'small-screen', 'high-dpi', 'page-hangs'].includes(scenario);
const ended = (what) => check(exitCode !== 124 && exitCode !== 137, `${what}: the program ended by itself`, exitCode);
const closedViews = (w) => all('controller_closed', (e) => e.window === w).length;
const released = first('environment_released');

// --- engine failures --------------------------------------------------------------
if (scenario === 'environment-denied') {
  checkBox(boxes[0], 'the engine\'s data folder refused', /denied[\s\S]*AppData\\Local\\com\.quillbright\.desktop\\webview2/i);
  check(exitCode !== 0, 'the program ends with a failure', exitCode);
} else if (scenario === 'environment-other') {
  checkBox(boxes[0], 'the engine failing to start', /0x80004005/);
  check(exitCode !== 0, 'the program ends with a failure', exitCode);
} else if (scenario === 'controller-fails') {
  const refused = first('controller_refused');
  check(refused, 'the fake refused a view');
  checkBox(boxes[0], 'a view that cannot be made', /"main"[\s\S]*0x8000FFFF/);
  check(exitCode !== 0 && ended('a view that cannot be made'), 'the program ends with a failure', exitCode);
  check(closedViews(windowOf.splash ?? '') <= 1 && boxes.length === 1, 'the failure is told once', boxes.length);
} else if (scenario === 'browser-fails') {
  checkBox(boxes[0], 'the browser process gone', /stopped unexpectedly/);
  check(boxes.length === 1, 'the failure is told once, not once per view', boxes.length);
  check(exitCode !== 0 && ended('the browser process gone'), 'the program ends with a failure', exitCode);
  check(all('reload').length === 0, 'no page is reloaded into a dead engine', all('reload'));
} else if (scenario === 'renderer-fails') {
  const failed = all('process_failed', (e) => e.window === main);
  const reloads = all('reload', (e) => e.window === main);
  check(failed.length === 2, 'main\'s page process failed twice', failed.length);
  check(reloads.length === 1 && failed[0] && reloads[0].index > failed[0].index && (!failed[1] || reloads[0].index < failed[1].index),
    'the first failure reloads the page, once', reloads);
  const box = boxes.find((b) => failed[1] && b.index > failed[1].index);
  checkBox(box, 'a page that fails again', /"main" stopped again after it was reloaded/);
  check(box && box.owner === main, 'the box belongs to main', box);
  check(exitCode === 0, 'the program goes on until the user closes it', exitCode);
} else if (scenario === 'page-hangs') {
  const reports = all('process_failed', (e) => e.window === main && e.kind === 2);
  const answered = first('page_answers', (e) => e.window === main);
  const questions = boxes.filter((b) => /not responding/.test(b.text));
  const reloads = all('reload', (e) => e.window === main);
  check(reports.length === 6, 'the engine reported the hung page six times', reports.length);
  check(questions.length === 2, 'one question per hang, however often the engine reports it', questions.map((b) => b.text));
  const [waited, reloaded] = questions;
  check(waited && reports[0] && waited.index > reports[0].index && answered && waited.index < answered.index &&
    waited.pressed === 'No', 'the first hang is asked about once, and the user waits', waited);
  check(reloaded && answered && reloaded.index > answered.index && reloaded.pressed === 'Yes',
    'asked again only once the page has answered', reloaded);
  for (const box of questions) {
    checkBox(box, 'a hung page', /"main" is not responding[\s\S]*Reload the page\?/);
    check(box.owner === main && box.buttons.includes('No') && box.buttons.includes('Yes'),
      'the question belongs to main and offers waiting or reloading', box);
  }
  check(reloads.length === 1 && reloaded && reloads[0].index > reloaded.index,
    'the page is reloaded only when the user asks for it, once', reloads);
} else if (scenario === 'engine-refuses') {
  check(all('response_refused').length >= 1, 'the fake refused to make a response');
  for (const path of ['/refuse-request', '/refuse-response/index.js']) {
    for (const w of [splash, main]) {
      const e = all('resource', (r) => r.window === w && r.path === path)[0];
      check(e && e.filtered && e.answered && (e.status === 404 || e.status === 500),
        `${labels[w]}: "${path}" still gets an error answer, never the network`, e);
    }
  }
  check(exitCode === 0, 'the program goes on', exitCode);
} else if (scenario === 'no-view22') {
  for (const w of [splash, main]) {
    const filter = first('filter_added', (e) => e.window === w);
    check(filter && filter.source_kinds === 1, `${labels[w]}: an older runtime gets the documents' filter`, filter);
    const shell = all('resource', (e) => e.window === w && e.path === '/')[0];
    check(shell && shell.answered && shell.status === 200, `${labels[w]}: pages are still served`, shell);
  }
  check(exitCode === 0, 'the program runs on an older runtime', exitCode);
} else if (scenario === 'console-end') {
  const asked = first('console_end_requested');
  check(asked && asked.sent, 'Ctrl+C was sent to the program', asked);
  check(exitCode === 0, 'Ctrl+C ends the program with code 0', exitCode);
  for (const w of [main]) check(closedViews(w) === 1, `${labels[w]}: its view is closed`, closedViews(w));
  check(released && asked && released.index > asked.index, 'the engine is released', released);
} else if (scenario === 'second-start' || scenario === 'foreground-refused') {
  const started = first('second_start');
  const again = first('second_start_ended');
  check(started && started.started && started.main_iconic, 'the program is started again while main is minimised', started);
  check(again && again.exit_code === 0, 'the second start ends by itself with code 0', again);
  check(all('version_asked').length === 1, 'the second start loads no engine', all('version_asked').length);
  check(exitCode === 0, 'the first copy goes on until the user closes it', exitCode);
  if (scenario === 'second-start') {
    check(again && again.main_visible && !again.main_iconic && again.main_foreground,
      'the second start brings the running main back to the front', again);
  } else {
    // Windows' foreground lock, played by the fake: the taskbar button
    // flashes instead, until the user comes to the window.
    const refused = first('foreground_refused', (e) => e.window === main);
    const flashed = first('window_flashed', (e) => e.window === main);
    check(started && started.foreground_refused, 'the foreground lock is on while the program is started again', started);
    check(again && again.main_visible && !again.main_iconic, 'the running main is restored', again);
    check(refused, 'the running copy asks for the foreground for main, and is refused', refused);
    check(flashed && refused && flashed.index > refused.index && flashed.tray && flashed.until_foreground,
      "refused the foreground, main's taskbar button flashes until the user comes to it", flashed);
  }
} else if (scenario === 'copy-not-answering') {
  const box = first('second_start_box');
  const again = first('second_start_ended');
  const busy = first('window_thread_busy');
  const free = first('window_thread_free');
  check(box && /already running, but it does not answer/.test(box.text) && /Task Manager/.test(box.text),
    'the later start tells in a box that the running copy does not answer', box);
  check(box && busy && free && box.index > busy.index && box.index < free.index,
    'it tells so within a few seconds, while the running copy is still busy', { box, busy, free });
  check(again && again.box_seen && again.exit_code !== 0, 'the later start then ends with a failure', again);
  check(all('version_asked').length === 1, 'the later start loads no engine', all('version_asked').length);
  check(exitCode === 0, 'the first copy goes on until the user closes it', exitCode);
} else if (scenario === 'closed-in-splash') {
  const covered = first('splash_covered');
  const again = first('second_start_ended');
  const closing = first('installer_closes');
  const killed = first('ended_by_system');
  check(covered && covered.other_above && !covered.splash_foreground,
    "another program's window covers the splash and has the focus", covered);
  check(again && again.exit_code === 0, 'the later start ends by itself with code 0', again);
  check(again && again.splash_visible && again.splash_foreground && !again.other_above,
    'the later start brings the splash to the front', again);
  check(all('version_asked').length === 1, 'the later start loads no engine', all('version_asked').length);
  check(closing && closing.found, 'the installer finds the running program and asks it to close', closing);
  check(!killed && exitCode === 0 && ended('a close during the setup'),
    'a close during the setup ends the program by itself, with code 0, before the installer gives up', { killed, exitCode });
  check(all('invoke', (e) => e.cmd === 'check_admin').every((e) => !all('reply').some((r) => r.window === e.window && r.id === e.id)),
    'no command ran without the setup');
} else if (scenario === 'console-close' || scenario === 'log-off') {
  const apply = first('invoke', (e) => e.window === main && e.cmd === 'apply_optimisation_profile');
  const written = first('first_change_written');
  const asked = first(scenario === 'console-close' ? 'console_close_requested' : 'log_off_requested');
  const killed = first('ended_by_system');
  check(apply && written && asked && apply.index < written.index && written.index < asked.index,
    "a profile is under way, its first change held, when the session ends", { apply, written, asked });
  check(boxes.length === 0, 'nobody is asked or told anything while the session ends', boxes.map((b) => b.text));
  if (scenario === 'console-close') {
    check(asked && asked.routine, "the console's close is delivered as Windows delivers it", asked);
    // The handler returns only with the process: the closing road ends it
    // first, with code 0, before Windows would.
    check(!killed && exitCode === 0, 'the program ends by its closing road within the time Windows grants', { killed, exitCode });
  } else {
    const queried = first('session_end_asked');
    const reason = first('end_block_reason');
    const unblocked = first('end_block_removed');
    check(queried && /^Quillbright is finishing a change: Remove Startup Delay$/.test(queried.block_reason),
      'asked whether the session may end, the program gives Windows the change under way as its reason', { queried, reason });
    check(all('process_failed', (e) => e.kind === 0).length > 0, "the engine's browser process ended with the session");
    check(!first('preventing_sign_out_screen'), 'the program answers the end of the session within the time Windows grants',
      first('preventing_sign_out_screen'));
    check(killed && killed.after === 'session end messages returned', 'the session end messages were all answered', killed);
    check(unblocked && reason && unblocked.index > reason.index && (!killed || unblocked.index < killed.index),
      'the reason is withdrawn once the change is done', unblocked);
  }
  // Before Windows may end the process, the closing road has closed the views.
  for (const w of [splash, main]) {
    const closed = first('controller_closed', (e) => e.window === w);
    check(closed && (!killed || closed.index < killed.index), `${labels[w]}: its view is closed before the process may be ended`, closed);
  }
} else if (scenario === 'log-off-cancelled') {
  const apply = first('invoke', (e) => e.window === main && e.cmd === 'apply_optimisation_profile');
  const written = first('first_change_written');
  const asked = first('log_off_requested');
  check(apply && written && asked && apply.index < written.index && written.index < asked.index,
    'a profile is under way, its first change held, when the log-off is asked', { apply, written, asked });
  const cancelled = first('log_off_cancelled');
  const browserGone = first('process_failed', (e) => e.kind === 0);
  check(cancelled && browserGone && browserGone.index < cancelled.index,
    "the engine's browser process ends during the log-off, before another program cancels it", { browserGone, cancelled });
  check(boxes.length === 0, 'nobody is told of an engine that ended with the session', boxes.map((b) => b.text));
  check(environment[1] && browserGone && environment[1].index > browserGone.index, 'the engine is started again', environment[1]);
  const views = all('controller_requested', (e) => e.window === main);
  check(views.length === 2 && cancelled && views[1].index > cancelled.index, 'main gets a view of the new engine', views.length);
  const back = all('page_loaded', (e) => e.window === main && e.uri === `${ORIGIN}/`).at(-1);
  check(back && cancelled && back.index > cancelled.index, "main's page comes back", back);
  const answered = all('reply', (r) => r.window === main && r.cmd === 'check_admin' && r.ok && back && r.index > back.index);
  check(answered.length > 0, 'the page that came back gets its commands answered', answered.length);
  // The profile's answer found its page gone: the page that came back is
  // told what it changed and what it did not try, once, from its reply.
  const told = all('page_post', (p) => p.window === main && p.kind === 'script' && p.text.includes('quillbright-run-ended-unseen'));
  const detailOf = (post) => {
    try {
      return JSON.parse(post.text.match(/\{detail: (.*)\}\)\);$/)[1]);
    } catch {
      return null;
    }
  };
  const detail = told[0] && detailOf(told[0]);
  // (The fake logs its page's load after the host's handler has run.)
  check(told.length === 1 && back && cancelled && told[0].index > cancelled.index && told[0].document === back.document,
    'the page that came back is told of the profile, once', told.map((p) => p.document));
  check(detail && detail.command === 'apply_optimisation_profile' && detail.ok === true && detail.reply &&
    detail.reply.applied === 1 && detail.reply.notTried === 5 && detail.reply.success === false &&
    /not tried: .*Windows is ending the session: no new change is started/.test(detail.reply.message),
    'the page is told that one change was made and the rest not tried, and why', detail);
  const change = first('change_after_cancel');
  check(change && change.ok, 'a change asked for after the cancelled log-off is made', change);
  check(!first('ended_by_system') && exitCode === 0 && first('user_closes'), 'the program goes on until the user closes it, then ends with 0',
    { exitCode });
} else if (scenario === 'setup-hangs') {
  const box = boxes[0];
  checkBox(box, 'a start that does not end', /taking longer than usual[\s\S]*opening the database[\s\S]*Keep waiting\?/);
  check(box && box.buttons.join() === 'Yes,No' && box.pressed === 'No' && box.owner === splash, 'the question belongs to the splash and asks wait or quit', box);
  check(box && version && box.ms - version.ms >= 29000, 'the question comes after the time limit, not before', box && version && box.ms - version.ms);
  check(boxes.length === 1, 'asked once', boxes.length);
  check(exitCode === 0 && ended('a start given up'), 'quitting ends the program', exitCode);
  check(all('window_destroyed', (e) => e.window === splash).length === 1, 'the splash is gone');
  check(all('invoke', (e) => e.cmd === 'check_admin').every((e) => !all('reply').some((r) => r.window === e.window && r.id === e.id)),
    'no command ran without the setup');
}

// --- the two windows ----------------------------------------------------------
check(splash && main || !FULL, 'one web view navigates to "/splash" and one to "/"', labels);
if (scenario === 'environment-denied' || scenario === 'environment-other') {
  // "main" comes once the splash has drawn; an engine that never starts
  // ends the program before that, and nothing more is opened meanwhile.
  check(created.length === 1, 'only the splash window is created when the engine does not start', created.map((e) => e.window));
} else {
  check(created.length === 2, 'two top-level "Quillbright" windows are created', created.map((e) => e.window));
}
if (splash && main && FULL) {
  const splashCreated = first('window_created', (e) => e.window === splash);
  const mainCreated = first('window_created', (e) => e.window === main);
  check(splashCreated && mainCreated && splashCreated.index < mainCreated.index, 'the splash window is created first');
  check(mainCreated && !mainCreated.visible_style, 'main is created hidden');
  const splashShown = first('window_shown', (e) => e.window === splash);
  const mainShown = first('window_shown', (e) => e.window === main);
  check(splashShown, 'the splash window is shown');
  check(splashShown && (!mainShown || splashShown.index < mainShown.index), 'the splash window is shown before main');

  const facts = Object.fromEntries(
    [splash, main].map((w) => [w, first('controller_requested', (e) => e.window === w)]),
  );
  check(facts[splash] && facts[main], 'each window gets a web view of its own');
  if (facts[main]) check(!facts[main].visible, 'main is still hidden when its web view is made');
  const expectations = [
    // label, size, style, topmost, no taskbar button
    [splash, 'splash', [500, 350], { caption: false, sizebox: false, maximizebox: false, minimizebox: false, sysmenu: false }, true, true],
    [main, 'main', [1400, 900], { caption: true, sizebox: true, maximizebox: true, minimizebox: true, sysmenu: true }, false, false],
  ];
  for (const [w, label, size, style, topmost, noTaskbar] of expectations) {
    const f = facts[w];
    if (!f) continue;
    const scale = (f.dpi || 96) / 96;
    check(f.title === 'Quillbright', `${label}: title "Quillbright"`, f.title);
    // The definition's size where the work area holds it, else the work
    // area's (the pages scroll inside).
    const [l, t, r, b] = f.window_rect;
    const frameSize = [r - l - f.client_size[0], b - t - f.client_size[1]];
    const area = f.work_area ? [f.work_area[2] - f.work_area[0], f.work_area[3] - f.work_area[1]] : [Infinity, Infinity];
    const want = [0, 1].map((i) => Math.min(Math.round(size[i] * scale), area[i] - frameSize[i]));
    check(f.client_size[0] === want[0] && f.client_size[1] === want[1],
      `${label}: client area ${size[0]} x ${size[1]} logical pixels, or what the work area holds`,
      { client: f.client_size, want, dpi: f.dpi, work_area: f.work_area });
    if (f.work_area) {
      const [wl, wt, wr, wb] = f.work_area;
      check(l >= wl && t >= wt && r <= wr && b <= wb, `${label}: inside the work area of its monitor`,
        { window: f.window_rect, work_area: f.work_area });
    }
    for (const [name, want] of Object.entries(style)) {
      check(f.style[name] === want, `${label}: ${want ? 'has' : 'has no'} ${name}`);
    }
    check(f.style.topmost === topmost, `${label}: ${topmost ? '' : 'not '}always on top`);
    check((f.style.toolwindow && !f.style.appwindow) === noTaskbar, `${label}: ${noTaskbar ? 'no' : 'a'} taskbar button`, f.style);
    // Wine tells per-monitor awareness (2) but not which version of it.
    check(f.dpi_awareness === 2, `${label}: per-monitor DPI aware`, f.dpi_awareness);
    if (f.work_area) {
      const [l, t, r, b] = f.window_rect;
      const [wl, wt, wr, wb] = f.work_area;
      const dx = Math.abs((l + r) - (wl + wr));
      const dy = Math.abs((t + b) - (wt + wb));
      check(dx <= 2 && dy <= 2, `${label}: centred on the screen`, { window: f.window_rect, work_area: f.work_area });
    }
    if (label === 'main') {
      const [mx, my] = f.min_track;
      const [l, t, r, b] = f.window_rect;
      const frameSize = [r - l - f.client_size[0], b - t - f.client_size[1]];
      const area = f.work_area ? [f.work_area[2] - f.work_area[0], f.work_area[3] - f.work_area[1]] : [Infinity, Infinity];
      const least = [0, 1].map((i) => Math.min(Math.round([1200, 800][i] * scale) + frameSize[i], area[i]));
      check(mx === least[0] && my === least[1],
        'main: cannot be made smaller than 1200 x 800, or than the work area where that does not fit',
        { min_track: f.min_track, want: least, work_area: f.work_area });
      check(f.icon, 'main: has the window icon');
    } else {
      const [Mx, My] = f.max_track;
      const [l, t, r, b] = f.window_rect;
      check(Mx <= r - l && My <= b - t, 'splash: cannot be made larger', { max_track: f.max_track, rect: f.window_rect });
    }
  }

  // --- each web view --------------------------------------------------------
  for (const [w, label, path] of [[splash, 'splash', '/splash'], [main, 'main', '/']]) {
    const nav = first('navigate', (e) => e.window === w);
    const script = first('script_added', (e) => e.window === w && e.bridge);
    const filter = first('filter_added', (e) => e.window === w);
    check(script, `${label}: the bridge script is injected`);
    check(script && script.chrome_webview, `${label}: the bridge script posts through chrome.webview`);
    check(script && nav && script.index < nav.index, `${label}: the bridge script is in before the page loads`);
    check(filter && nav && filter.index < nav.index, `${label}: resource requests are taken before the page loads`);
    // The engine's own boxes would belong to no window of ours; the host
    // shows the page's questions itself.
    const setting = (name) => all('setting', (e) => e.window === w && e.name === name).at(-1);
    const loaded = first('document_created', (e) => e.window === w);
    check(setting('AreDefaultScriptDialogsEnabled')?.value === false && loaded && loaded.handlers.ScriptDialogOpening > 0,
      `${label}: the page's alert, confirm and prompt are shown by the program`, setting('AreDefaultScriptDialogsEnabled'));
    check(setting('AreDefaultContextMenusEnabled')?.value === false, `${label}: no browser context menu`);
    check(setting('AreBrowserAcceleratorKeysEnabled')?.value === false, `${label}: no browser keys (print, save, find, reload)`);
    check(filter && filter.source_kinds === 0xffffffff, `${label}: the filter takes requests of every source (documents and workers)`, filter);
    for (const worker of ['service', 'shared']) {
      const e = first('resource', (r) => r.window === w && r.worker === worker);
      check(e && e.filtered && e.answered, `${label}: a ${worker} worker's request is answered by the program`, e);
    }
    check(loaded && loaded.status === 200 && loaded.uri === `${ORIGIN}${path}`, `${label}: "${path}" loads from the app origin`, loaded);
    const bounds = first('controller_bounds', (e) => e.window === w);
    check(bounds && bounds.bounds[2] - bounds.bounds[0] === bounds.client[0] && bounds.bounds[3] - bounds.bounds[1] === bounds.client[1],
      `${label}: the web view fills the window`, bounds);
  }

  // --- what was served ------------------------------------------------------
  const resources = all('resource', (e) => e.path !== undefined);
  const served = (w, p) => resources.find((e) => e.window === w && e.path === p);
  for (const w of [splash, main]) {
    const label = labels[w];
    for (const e of resources.filter((r) => r.window === w)) {
      check(e.filtered && e.answered, `${label}: "${e.path}" is answered by the program, not the network`, e);
      check(e.nosniff, `${label}: "${e.path}" is sent with nosniff`, e.headers);
    }
    for (const p of ['/', '/splash', '/no-such-page']) {
      const e = served(w, p);
      if (!check(e, `${label}: "${p}" was asked for`)) continue;
      check(e.status === 200 && /^text\/html/.test(e.content_type) && /<!doctype html>/i.test(e.head),
        `${label}: "${p}" gets the page shell as HTML`, { status: e.status, type: e.content_type, head: e.head });
      check(/(^|; )script-src [^;]*'self'[^;]*'sha256-/.test(e.csp) && /(^|; )default-src /.test(e.csp),
        `${label}: "${p}" carries the security policy with the script hashes`, e.csp);
    }
    const favicon = served(w, '/favicon.svg');
    if (check(favicon, `${label}: "/favicon.svg" was asked for`)) {
      check(favicon.status === 200 && favicon.content_type === 'image/svg+xml' && favicon.csp !== '',
        `${label}: "/favicon.svg" gets the page shell typed as SVG, with the policy`, favicon);
    }
    const escape = served(w, '/%2e%2e/%2e%2e/quillbright.db');
    if (escape) check(!escape.head.startsWith('SQLite format'), `${label}: an escaping path serves no file of the data folder`, escape.head);
    const chunks = resources.filter((e) => e.window === w && /^\/assets\/.*-[^/]+\.(js|css)$/.test(e.path) && !e.path.includes('no-such'));
    check(chunks.length >= 2, `${label}: the files the page shell names are asked for`, chunks.map((e) => e.path));
    for (const e of chunks) {
      const type = e.path.endsWith('.js') ? /javascript/ : /^text\/css/;
      check(e.status === 200 && type.test(e.content_type) && e.bytes > 0 && e.csp === '',
        `${label}: "${e.path}" is served with its type and no policy`, { status: e.status, type: e.content_type, csp: e.csp });
    }
    for (const e of all('resource', (r) => r.window === w && r.foreign)) {
      check(!e.answered || e.status >= 400, `${label}: a foreign address is not answered with content`, e);
    }
  }

  // --- what is refused ------------------------------------------------------
  const allowed = new Set([`${ORIGIN}/dashboard`, `${ORIGIN}/settings?tab=1#top`, 'about:blank']);
  for (const e of all('navigation_probe')) {
    const label = labels[e.window];
    const where = e.frame ? 'frame' : 'top';
    check(e.handler, `${label}: ${where} navigations are watched`);
    if (!e.handler) continue;
    const want = !allowed.has(e.uri);
    check(e.cancelled === want, `${label}: ${where} navigation to ${e.uri} ${want ? 'refused' : 'allowed'}`);
  }
  check(all('navigation_probe').length > 0, 'navigations were tried');
  for (const e of all('new_window_probe')) {
    check(e.handler && e.handled && !e.new_window, `${labels[e.window]}: a new window for ${e.uri} is refused`, e);
  }
  for (const e of all('permission_probe')) {
    check(e.handler && e.state === 'deny', `${labels[e.window]}: permission ${e.kind} is denied`, e);
  }

  // --- the bridge -----------------------------------------------------------
  const replies = all('reply');
  const replyTo = (w, id, document) => replies.find((r) => r.window === w && r.id === id && (document === undefined || r.document === document));
  for (const e of all('foreign_invoke')) {
    check(!replyTo(e.window, e.id, e.document), `${labels[e.window]}: a message from ${e.source} is not answered`);
  }
  for (const r of replies) {
    check(r.same_document, `${labels[r.window]}: answer ${r.id} reaches the document that asked`, r);
  }
  check(all('page_post', (p) => p.kind === 'json').length === 0, 'answers are posted as strings, as the bridge reads them',
    all('page_post', (p) => p.kind === 'json'));
  for (const w of [splash, main]) {
    const label = labels[w];
    const invokes = all('invoke', (e) => e.window === w && e.source.startsWith(ORIGIN));
    const byCmd = (cmd, extra = () => true) => invokes.filter((e) => e.cmd === cmd && extra(e));
    const admin = byCmd('check_admin').map((e) => replyTo(w, e.id, e.document)).filter(Boolean);
    check(admin.length >= 1 && admin.every((r) => r.ok && (r.text === 'true' || r.text === 'false')),
      `${label}: check_admin is answered with a boolean through the invoke road`, admin);
    const acl = byCmd('plugin:dialog|message').map((e) => replyTo(w, e.id, e.document));
    check(acl.length === 1 && acl[0] && !acl[0].ok && acl[0].text === 'Command plugin:dialog|message not allowed by ACL',
      `${label}: a facility command is refused by the permission check`, acl);
    const unknown = byCmd('no_such_command').map((e) => replyTo(w, e.id, e.document));
    check(unknown.length === 1 && unknown[0] && !unknown[0].ok && unknown[0].text !== '',
      `${label}: an unknown command is refused with a text`, unknown);
    const deep = byCmd('check_admin (deep)').map((e) => replyTo(w, e.id, e.document));
    check(deep.length === 1 && deep[0] && !deep[0].ok, `${label}: arguments nested too deep are refused, not run`, deep);
  }

  // --- the hand-over --------------------------------------------------------
  const splashDestroyed = all('window_destroyed', (e) => e.window === splash);
  const finishes = all('invoke', (e) => e.cmd === 'finish_splash');
  check(splashDestroyed.length === 1, '"splash" is closed exactly once', splashDestroyed.length);
  check(mainShown, '"main" is shown');
  if (mainShown && splashDestroyed[0]) check(mainShown.index < splashDestroyed[0].index, '"main" is shown before "splash" closes');
  // A hidden window cannot take the focus: any activation of "main" comes
  // with or after its showing (the system activates it before the show is
  // reported).
  const mainActive = first('window_activated', (e) => e.window === main) || first('window_focused', (e) => e.window === main);
  check(mainActive, '"main" takes the focus');
  if (scenario === 'handover') {
    const fromSplash = finishes.find((e) => e.window === splash);
    const fromMain = finishes.find((e) => e.window === main);
    // Its answer has nowhere to go: the splash page closes with its window.
    check(fromSplash, 'the splash page invokes finish_splash');
    if (fromSplash && mainShown) check(fromSplash.index < mainShown.index, '"main" is shown by finish_splash');
    if (fromSplash && mainActive) check(fromSplash.index < mainActive.index, '"main" is focused by finish_splash');
    const left = first('left_behind');
    // The host drops it, or at least the page does: no later document sees it.
    check(left && all('page_post', (p) => p.window === left.window && p.document !== left.document &&
      p.text.includes(`"doc":"${left.token}"`)).length === 0,
      'main: an answer for a page that navigated away does not reach the new page', left);
    const reloaded = first('page_loaded', (e) => left && e.window === left.window && e.document > left.document);
    check(reloaded && reloaded.uri === `${ORIGIN}/dashboard`, 'main: a route of the own origin loads in place', reloaded);
    // The same export saved twice from "main".
    const downloads = all('download', (e) => e.window === main && !/report-fails/.test(e.suggested));
    check(downloads.length === 2 && downloads.every((d) => d.state === 'completed' && d.handled),
      'main: both downloads are taken over by the program and saved', downloads);
    if (downloads.length === 2) {
      const folderOf = (p) => p.slice(0, p.lastIndexOf('\\')).toLowerCase();
      check(downloads.every((d) => folderOf(d.path) === d.downloads_folder.toLowerCase()),
        "main: downloads land in the user's Downloads folder", downloads.map((d) => d.path));
      check(downloads[0].path.endsWith('\\hardware-info.json') && downloads[1].path !== downloads[0].path &&
        downloads[1].path.toLowerCase().endsWith('.json'),
        'main: a second download of the same name gets a name of its own', downloads.map((d) => d.path));
    }
    const readback = first('download_readback');
    check(readback && readback.first_content === '{"export":1}', 'main: the first download is not replaced by the second', readback);
    // The session: a failed download, a question, minimise and restore, the
    // focus away and back.
    const told = first('page_post', (p) => p.window === main && p.kind === 'script' &&
      p.text.includes('quillbright-download-failed') && p.text.includes('report-fails.json'));
    check(told, 'main: a download that fails is reported to the page', all('download', (d) => d.window === main).at(-1));
    const question = first('script_dialog', (e) => e.window === main);
    check(question && question.handler && question.deferred, 'main: the page\'s confirm is taken by the program, with a deferral', question);
    const questionBox = boxes.find((b) => b.text === 'Delete all optimisation history?');
    checkBox(questionBox, 'main: the page\'s confirm', /^Delete all optimisation history\?$/);
    check(questionBox && questionBox.owner === main, 'main: the confirm\'s box belongs to main', questionBox);
    check(question && question.accepted, 'main: OK in the box answers the page\'s confirm with true', question);
    const shot = (moment) => first('screenshot', (e) => e.window === main && e.moment === moment);
    check(shot('minimised') && !shot('minimised').visible, 'main: its view is hidden while minimised', shot('minimised'));
    check(shot('restored') && shot('restored').drawn, 'main: its view draws again once restored', shot('restored'));
    const back = first('focus_back');
    // Before main's own finish_splash, which focuses it too.
    const refocused = back && first('controller_focus', (e) => e.window === main && e.index > back.index &&
      (!fromMain || e.index < fromMain.index));
    check(refocused, 'main: the keyboard focus goes into the view when main is active again');
    const mainReply = fromMain && replyTo(main, fromMain.id, fromMain.document);
    check(mainReply && mainReply.ok && mainReply.text === 'null', 'finish_splash again, with "splash" gone, answers null', mainReply);
  } else if (scenario === 'silent') {
    check(finishes.length === 0, 'no page hands over');
    if (mainShown && version) {
      check(mainShown.ms - version.ms >= 9500, 'the watchdog shows "main" after its 10 s', mainShown.ms - version.ms);
    }
    if (mainActive && version) check(mainActive.ms - version.ms >= 9500, 'the watchdog focuses "main"', mainActive.ms - version.ms);
  }

  // The view is visible only while its window is: never under a hidden
  // window, where the engine's views may stay blank for good.
  const mainVisibility = all('controller_visible', (e) => e.window === main);
  check(mainVisibility.length > 0 && mainVisibility.every((e) => !e.visible || e.parent_visible) &&
    all('controller_visible_under_hidden_parent').length === 0,
    'main: its view is never visible while main is hidden', mainVisibility);
  const firstShow = first('window_shown', (e) => e.window === main);
  check(firstShow && mainVisibility.some((e) => e.visible && e.index > firstShow.index),
    'main: its view is made visible once main is shown', mainVisibility);
  if (scenario === 'visibility') {
    const hidden = first('hidden_by_another_program');
    const hiddenShot = first('screenshot', (e) => e.window === main && e.moment === 'hidden');
    check(hidden && mainVisibility.some((e) => !e.visible && e.index > hidden.index),
      'main: its view is hidden with main', mainVisibility);
    check(hiddenShot && !hiddenShot.visible, 'main: its view is not visible while main is hidden', hiddenShot);
    const again = hidden && first('screenshot', (e) => e.window === main && e.moment === 'shown' && e.index > hidden.index);
    check(again && again.drawn, 'main: its view draws again once main is shown again', again);
  }
  if (scenario === 'high-dpi') {
    const sent = first('dpi_change_sent');
    const after = first('after_dpi_change');
    check(sent && after, 'main was told of a monitor of a higher scale', sent);
    if (after && after.work_area) {
      const [l, t, r, b] = after.window_rect;
      const [wl, wt, wr, wb] = after.work_area;
      check(l >= wl && t >= wt && r <= wr && b <= wb, 'main: still inside the work area at the new scale', after);
      check(after.min_track[0] <= wr - wl && after.min_track[1] <= wb - wt,
        'main: its minimum at the new scale is held to the work area', after);
      check(sent && r - l < sent.suggested[2] - sent.suggested[0],
        'main: the size the system suggested was cut to the work area', { sent, after });
    }
  }

  // What the user sees of main once it is shown: the view draws.
  const seen = all('screenshot', (e) => e.window === main && e.parent_visible && !e.minimised);
  check(seen.length > 0 && seen.every((e) => e.drawn), 'main: its view draws whenever main is on screen', seen);

  // --- the end --------------------------------------------------------------
  if (first('user_closes')) {
    check(exitCode === 0, 'closing the last window ends the program with code 0', exitCode);
    check(all('window_destroyed', (e) => e.window === main).length === 1, '"main" is destroyed once when closed');
    check(closedViews(main) === 1 && closedViews(splash) === 1, 'each view is closed once', [closedViews(main), closedViews(splash)]);
    const mainClosed = first('controller_closed', (e) => e.window === main);
    check(released && mainClosed && released.index > mainClosed.index,
      'the engine is released after the views', released);
  } else {
    check(false, 'the played pages got as far as closing "main"');
  }
}

for (const what of failures) console.log(`  FAIL ${what}`);
console.log(`  ${passed.length} checks passed, ${failures.length} failed (${scenario})`);
process.exit(failures.length ? 1 : 0);
