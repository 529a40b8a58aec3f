// The build steps `make run` and `make test` share: the front end is built
// again exactly when something it reads changed, the native tree is
// configured again only when asked for other options, and each phase's time
// is noted with its outcome. Each case runs the real script in a scratch
// copy of the tree with a stand-in for the tool it drives.
import { execFileSync, spawnSync } from 'node:child_process';
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  unlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

const root = resolve(import.meta.dirname, '../..');
let scratch: string;

beforeEach(() => {
  scratch = mkdtempSync(join(tmpdir(), 'qb-build-steps-'));
  mkdirSync(join(scratch, 'scripts'));
});
afterEach(() => rmSync(scratch, { recursive: true, force: true }));

function write(path: string, text: string) {
  const full = join(scratch, path);
  mkdirSync(dirname(full), { recursive: true });
  writeFileSync(full, text);
}

function copyScript(name: string) {
  copyFileSync(join(root, 'scripts', name), join(scratch, 'scripts', name));
  chmodSync(join(scratch, 'scripts', name), 0o755);
}

describe('the front-end build', () => {
  // A stand-in npm on PATH whose build counts its runs and writes what the
  // real one writes; FAIL_BUILD makes it fail after writing.
  beforeEach(() => {
    copyScript('build-frontend');
    write(
      'bin/npm',
      `#!/bin/sh
[ "$*" = "run --silent build" ] || exit 9
printf x >> runs
mkdir -p dist build/generated
echo '<html></html>' > dist/index.html
echo '// table' > build/generated/embedded_assets.cpp
[ ! -e FAIL_BUILD ]
`,
    );
    chmodSync(join(scratch, 'bin/npm'), 0o755);
    write('package.json', JSON.stringify({ name: 'scratch', private: true, scripts: { build: 'vite build' } }));
    write('package-lock.json', '{}\n');
    write('index.html', '<div id="root"></div>');
    write('src/main.tsx', 'export const a = 1;\n');
    write('src/pages/page.tsx', 'export const b = 2;\n');
    write('tests/unit/page.test.ts', 'export {};\n');
    write('vite.config.ts', 'export default {};\n');
    write('scripts/embed-assets.mjs', '// table writer\n');
  });

  const env = () => ({ ...process.env, PATH: `${join(scratch, 'bin')}:${process.env.PATH}` });
  const build = () => spawnSync(join(scratch, 'scripts/build-frontend'), { cwd: scratch, env: env(), encoding: 'utf8' });
  const runs = () => (existsSync(join(scratch, 'runs')) ? readFileSync(join(scratch, 'runs'), 'utf8').length : 0);

  it.each([
    ['nothing changed', false, () => {}],
    ['a source edited', true, () => write('src/pages/page.tsx', 'export const b = 3;\n')],
    ['a source added', true, () => write('src/pages/new.tsx', 'export const c = 1;\n')],
    ['a source deleted', true, () => unlinkSync(join(scratch, 'src/pages/page.tsx'))],
    ['a unit test edited (the type check reads it)', true, () => write('tests/unit/page.test.ts', 'export const t = 1;\n')],
    ['the page edited', true, () => write('index.html', '<div id="app"></div>')],
    ['the lock file changed', true, () => write('package-lock.json', '{"lockfileVersion":3}\n')],
    ['a configuration file changed', true, () => write('vite.config.ts', 'export default { base: "/" };\n')],
    ['the table writer changed', true, () => write('scripts/embed-assets.mjs', '// table writer 2\n')],
    ['a public file appeared', true, () => write('public/robots.txt', 'no\n')],
    ['dist/ was removed', true, () => rmSync(join(scratch, 'dist'), { recursive: true })],
    ['the asset table was removed', true, () => unlinkSync(join(scratch, 'build/generated/embedded_assets.cpp'))],
  ])('after "%s" builds again: %s', (_what, rebuilds, change) => {
    expect(build().status).toBe(0);
    expect(runs()).toBe(1);
    change();
    expect(build().status).toBe(0);
    expect(runs()).toBe(rebuilds ? 2 : 1);
    // And once built, a further run has nothing to do.
    expect(build().status).toBe(0);
    expect(runs()).toBe(rebuilds ? 2 : 1);
  });

  it('builds again after a failed build, and --force always builds', () => {
    write('FAIL_BUILD', '');
    expect(build().status).not.toBe(0);
    unlinkSync(join(scratch, 'FAIL_BUILD'));
    expect(build().status).toBe(0);
    expect(runs()).toBe(2);
    execFileSync(join(scratch, 'scripts/build-frontend'), ['--force'], { cwd: scratch, env: env(), stdio: 'ignore' });
    expect(runs()).toBe(3);
  });
});

describe('configuring a native tree', () => {
  // A stand-in cmake on PATH that logs each call and writes build.ninja.
  beforeEach(() => {
    copyScript('configure');
    write(
      'bin/cmake',
      `#!/bin/sh
echo "$@" >> "${scratch}/cmake-calls"
while [ $# -gt 0 ]; do [ "$1" = -B ] && { mkdir -p "$2"; touch "$2/build.ninja"; }; shift; done
`,
    );
    chmodSync(join(scratch, 'bin/cmake'), 0o755);
  });

  const configure = (env: Record<string, string>, ...options: string[]) =>
    execFileSync(join(scratch, 'scripts/configure'), ['build/tree', ...options], {
      cwd: scratch,
      env: { ...process.env, PATH: `${join(scratch, 'bin')}:${process.env.PATH}`, CC: '', CXX: '', ...env },
    });
  const calls = () =>
    existsSync(join(scratch, 'cmake-calls')) ? readFileSync(join(scratch, 'cmake-calls'), 'utf8').trim().split('\n') : [];

  it('configures once per set of options and compilers', () => {
    configure({}, '-DCMAKE_BUILD_TYPE=Debug');
    configure({}, '-DCMAKE_BUILD_TYPE=Debug');
    expect(calls()).toHaveLength(1);
    expect(calls()[0]).toContain('-B build/tree -G Ninja -DCMAKE_BUILD_TYPE=Debug');
    configure({}, '-DCMAKE_BUILD_TYPE=Release');
    expect(calls()).toHaveLength(2);
    configure({ CXX: 'clang++' }, '-DCMAKE_BUILD_TYPE=Release');
    expect(calls()).toHaveLength(3);
    // A tree that lost its build file is configured again.
    unlinkSync(join(scratch, 'build/tree/build.ninja'));
    configure({ CXX: 'clang++' }, '-DCMAKE_BUILD_TYPE=Release');
    expect(calls()).toHaveLength(4);
  });
});

describe('phase times', () => {
  beforeEach(() => copyScript('phase'));

  it('notes each phase with its start, time, processor time and outcome, passes its exit code on and prints the table', () => {
    const log = join(scratch, 'phases');
    const phase = (...args: string[]) =>
      spawnSync(join(scratch, 'scripts/phase'), args, { env: { ...process.env, QB_PHASE_LOG: log }, encoding: 'utf8' });
    expect(phase('build: one', 'sh', '-c', 'echo built').stdout).toBe('built\n');
    expect(phase('tests: two', 'sh', '-c', 'exit 3').status).toBe(3);
    // A phase whose process keeps a core busy is told from one that waits.
    phase('busy', 'sh', '-c', 'i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done');
    phase('waiting', 'sleep', '0.3');
    const lines = readFileSync(log, 'utf8').trim().split('\n').map((l) => l.split('\t'));
    expect(lines.map(([name, , , , outcome]) => [name, outcome])).toEqual([
      ['build: one', 'ok'],
      ['tests: two', 'FAILED (3)'],
      ['busy', 'ok'],
      ['waiting', 'ok'],
    ]);
    expect(lines.every(([, start, seconds, cpu]) => [start, seconds, cpu].every((n) => /^\d+\.\d$/.test(n)))).toBe(true);
    const [busy, waiting] = lines.slice(2).map(([, , seconds, cpu]) => ({ seconds: Number(seconds), cpu: Number(cpu) }));
    expect(busy.cpu).toBeGreaterThan(0);
    expect(busy.cpu).toBeGreaterThanOrEqual(0.5 * busy.seconds);
    expect(waiting.seconds).toBeGreaterThanOrEqual(0.3);
    expect(waiting.cpu).toBeLessThan(0.2);

    // Phases that ran side by side: the total is from the first start to
    // the last end, and the processor times add up.
    writeFileSync(
      log,
      'bootstrap\t1000.0\t1.5\t2.0\tok\nbuild: sanitizer\t1001.5\t61.5\t120.0\tok\n' +
        'build: Windows\t1001.5\t70.0\t110.5\tok\nfuzz\t1063.0\t15.0\t29.0\tFAILED (1)\n',
    );
    const table = phase('--table', log).stdout.split('\n');
    expect(table[0]).toMatch(/^phase\s+start\s+m:ss\s+cpu m:ss\s+outcome$/);
    expect(table[2]).toMatch(/^build: sanitizer\s+0:01\.5\s+1:01\.5\s+2:00\.0\s+ok$/);
    expect(table[3]).toMatch(/^build: Windows\s+0:01\.5\s+1:10\.0\s+1:50\.5\s+ok$/);
    expect(table[4]).toMatch(/^fuzz\s+1:03\.0\s+0:15\.0\s+0:29\.0\s+FAILED \(1\)$/);
    expect(table[5]).toMatch(/^total\s+1:18\.0\s+4:21\.5$/);
  });

  it('only runs the command when no log is named', () => {
    const env = { ...process.env };
    delete env.QB_PHASE_LOG;
    const result = spawnSync(join(scratch, 'scripts/phase'), ['x', 'sh', '-c', 'exit 4'], { env, cwd: scratch });
    expect(result.status).toBe(4);
  });
});

describe('the two lanes of make test', () => {
  // A stand-in make on PATH: each target notes when it began and ended,
  // fails when named in FAIL, and, where AFTER says so ("target=line;..."),
  // waits until another step's line is noted, so that the lanes' order is
  // set by the steps, not by how fast the machine is.
  beforeEach(() => {
    copyScript('test-all');
    write(
      'bin/make',
      `#!/bin/bash
for target; do :; done
steps="${scratch}/steps"
echo "begin $target" >> "$steps"
echo "making $target"
IFS=';' read -ra waits <<< "$AFTER"
for wait in "\${waits[@]}"; do
  [ "\${wait%%=*}" = "$target" ] || continue
  for _ in $(seq 600); do grep -qxF "\${wait#*=}" "$steps" && break; sleep 0.1; done
done
case " $FAIL " in *" $target "*) echo "FAIL $target"; echo "end $target failed" >> "$steps"; exit 2 ;; esac
echo "end $target" >> "$steps"
`,
    );
    chmodSync(join(scratch, 'bin/make'), 0o755);
  });

  const run = (env: Record<string, string> = {}) =>
    spawnSync(join(scratch, 'scripts/test-all'), {
      cwd: scratch,
      env: { ...process.env, PATH: `${join(scratch, 'bin')}:${process.env.PATH}`, JOBS: '2', ...env },
      encoding: 'utf8',
    });
  const steps = () => readFileSync(join(scratch, 'steps'), 'utf8').trim().split('\n');
  const at = (line: string) => steps().indexOf(line);

  it('makes every step once and keeps the order each needs', () => {
    const result = run({ AFTER: 'windows=begin build-asan' });
    expect(result.status).toBe(0);
    const begun = steps().filter((s) => s.startsWith('begin ')).map((s) => s.slice(6));
    expect([...begun].sort()).toEqual(
      [
        'check-layers', 'bootstrap', 'frontend', 'configure-asan', 'build-asan', 'native-test', 'fuzz-test',
        'unit-test', 'browser-test', 'browser-test-alone', 'desktop-test', 'windows', 'package-windows',
        'build-program', 'windows-test', 'check-headers',
      ].sort(),
    );
    // The lanes run side by side: the sanitizer build began while the
    // Windows build was still going.
    expect(at('begin build-asan')).toBeLessThan(at('end windows'));
    // What one lane needs of the other.
    expect(at('end build-asan')).toBeLessThan(at('begin windows-test'));
    expect(at('end configure-asan')).toBeLessThan(at('begin check-headers'));
    expect(at('end windows')).toBeLessThan(at('begin check-headers'));
    // The headers are checked in the Linux lane, beside the Windows tests.
    expect(at('end browser-test')).toBeLessThan(at('begin check-headers'));
    expect(at('end browser-test')).toBeLessThan(at('begin desktop-test'));
    expect(at('end desktop-test')).toBeLessThan(at('begin build-program'));
    expect(at('end build-program')).toBeLessThan(at('begin check-headers'));
    expect(at('end build-program')).toBeLessThan(at('begin browser-test-alone'));
    expect(at('end windows-test')).toBeLessThan(at('begin browser-test-alone'));
    // The Windows lane's lines are marked.
    expect(result.stdout).toContain('windows| making windows\n');
    expect(result.stdout).toMatch(/^making native-test$/m);
  });

  it.each([
    ['the Windows build', 'windows', ['windows-test', 'browser-test-alone', 'check-headers']],
    ['the Windows tests', 'windows-test', ['browser-test-alone']],
    ['the native tests', 'native-test', ['fuzz-test', 'browser-test', 'desktop-test', 'check-headers']],
    ['the bootstrap', 'bootstrap', ['frontend', 'windows', 'build-asan']],
  ])('fails, and stops both lanes, when %s fails', (_what, failing, neverBegun) => {
    const result = run({ FAIL: failing, AFTER: 'windows-test=end native-test' });
    expect(result.status).not.toBe(0);
    expect(steps()).toContain(`end ${failing} failed`);
    for (const target of neverBegun) expect(steps()).not.toContain(`begin ${target}`);
  });

  it("shows a failure of the Windows lane again at the end, the lane's failing lines first", () => {
    const result = run({ FAIL: 'windows-test', AFTER: 'windows-test=end native-test' });
    expect(result.status).not.toBe(0);
    expect(result.stderr).toMatch(
      /what it said failed:\nwindows\| FAIL windows-test\ntest-all: its last lines:\n(.*\n)*windows\| FAIL windows-test\ntest-all: the Windows lane failed\n$/,
    );
  });
});
