#!/usr/bin/env node
// Checks that imports between the rooms of src/ point only the allowed ways
// (docs/architecture.md): the command channel and formatting in lib/ know
// nothing of the app; only a feature or the store sends commands; a page
// draws, taking its reads, writes and rules from its feature. Prints each
// import that breaks the rule and exits non-zero when there is one. Tests
// are left out: a test may reach into any room to set up what it checks.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', process.argv[2] ?? 'src');

// The room of a file: its first folder under src/ ("top" for the entry
// files), with components/ split into the shell and the shared pieces.
function room(file) {
  const parts = relative(root, file).split(sep);
  if (parts.length === 1) return 'top';
  if (parts[0] === 'components') return parts.length === 2 ? 'components' : `components/${parts[1]}`;
  return parts[0];
}

const shared = ['components', 'components/ui', 'components/kit'];
// The rooms each room may import from besides itself.
const allowed = {
  lib: [],
  api: ['lib'],
  store: ['api', 'lib'],
  'components/ui': ['lib'],
  'components/kit': ['components/ui', 'store', 'api', 'lib'],
  components: ['components/ui', 'components/kit', 'store', 'api', 'lib'],
  'components/layout': ['components', 'components/ui', 'components/kit', 'store', 'api', 'lib'],
  features: [...shared, 'store', 'api', 'lib'],
  pages: [...shared, 'features', 'store', 'api', 'lib'],
  top: ['pages', 'components/layout', ...shared, 'features', 'store', 'api', 'lib'],
};
// The files of api/ that send commands: a page takes its reads and writes
// from a feature (the read hooks and reply types of api/ it may use).
const sends = new Set(['api/client.ts', 'api/preview.ts']);

function* sources(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* sources(path);
    else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts')) yield path;
  }
}

// The file an import names: relative to the importing file, or to the
// project's folder for a name that starts with "/" (the dev server and the
// bundler both take those); with or without its ending, a ".js" ending that
// stands for the TypeScript file, or a folder's index. Null for a package.
function target(from, spec) {
  const name = spec.replace(/[?#].*$/, '').replace(/\\/g, '/');
  let base;
  if (name.startsWith('.')) base = resolve(dirname(from), name);
  else if (name.startsWith('/')) base = resolve(root, '..', name.slice(1));
  else return null;
  const stems = [base];
  if (/\.[cm]?jsx?$/.test(base)) stems.push(base.replace(/\.[cm]?jsx?$/, ''));
  for (const stem of stems) {
    for (const ext of ['', '.ts', '.tsx', '/index.ts', '/index.tsx']) {
      try {
        if (statSync(stem + ext).isFile()) return stem + ext;
      } catch {
        // the next ending
      }
    }
  }
  return base;
}

// Source text with comments blanked, so an import inside one is not taken
// for a real one, and string literals kept whole.
function withoutComments(text) {
  return text.replace(/("(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'|`(?:[^`\\]|\\.)*`)|\/\/[^\n]*|\/\*[\s\S]*?\*\//g, (m, literal) =>
    literal ?? m.replace(/[^\n]/g, ' '),
  );
}

// Every way a module names another: static imports and re-exports (also
// `import type`), side-effect imports, dynamic `import()` and `require()`,
// with either quote or a plain template literal.
const tick = '\x60';
const quoted = `(?:'([^'\\n]*)'|"([^"\\n]*)"|${tick}([^${tick}$]*)${tick})`;
const importLine = new RegExp(
  String.raw`\b(?:import|export)\s[^;]*?\bfrom\s*${quoted}|\bimport\s*${quoted}|\b(?:import|require)\s*\(\s*${quoted}\s*\)`,
  'g',
);
const problems = [];
for (const file of sources(root)) {
  const from = room(file);
  const text = withoutComments(readFileSync(file, 'utf8'));
  for (const m of text.matchAll(importLine)) {
    const spec = m.slice(1).find((g) => g !== undefined);
    const to = target(file, spec);
    if (to === null) continue;
    const toRoom = room(to);
    const where = relative(root, file).split(sep).join('/');
    const what = relative(root, to).split(sep).join('/');
    if (!(from in allowed)) {
      problems.push(`${where} is in a room the rule does not know (${from})`);
      break;
    }
    if (toRoom !== from && !allowed[from].includes(toRoom)) {
      problems.push(`${where} imports ${what} (${from} -> ${toRoom} is not allowed)`);
    } else if (from === 'pages' && sends.has(what)) {
      problems.push(`${where} imports ${what} (a page takes its reads and writes from a feature)`);
    }
  }
}
for (const p of problems) console.log(`check-front-imports: ${p}`);
if (problems.length === 0) console.log('check-front-imports: ok');
process.exit(problems.length === 0 ? 0 : 1);
