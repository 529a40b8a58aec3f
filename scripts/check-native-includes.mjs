#!/usr/bin/env node
// Checks that includes between the rooms of native/src point only the ways
// the layering allows (docs/architecture.md). Every spelling the compiler
// accepts is resolved to the file it names before the rule is applied:
// quotes or angle brackets, spaces after the hash, "./" and "../" steps,
// backslashes, comments and line continuations around the directive. An
// include that names no file of the tree (the standard library, a generated
// or third-party header) is not ours to check; one whose name is a macro
// cannot be resolved here and is reported. <iostream> is refused anywhere:
// a program that includes it builds the C++ stream objects and their locale
// at every start, which a one-command run pays in full (util/console.h
// writes lines through the C streams). Prints each include that breaks the
// rule and exits non-zero when there is one.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, posix, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', process.argv[2] ?? 'native/src');

// The rooms each room may include besides itself.
const allowed = {
  util: [],
  platform: ['util'],
  database: ['util'],
  windows_tools: ['platform', 'util'],
  tweaks: ['windows_tools', 'database', 'platform', 'util'],
  system: ['windows_tools', 'platform', 'util'],
  hardware: ['windows_tools', 'platform', 'util'],
  // The assistant searches and recommends from the tweak catalogue.
  ai: ['tweaks', 'platform', 'util'],
  scan: ['hardware', 'system', 'tweaks', 'windows_tools', 'platform', 'util'],
  state: ['ai', 'hardware', 'system', 'tweaks', 'scan', 'database', 'platform', 'util'],
  commands: ['state', 'ai', 'hardware', 'system', 'tweaks', 'scan', 'database', 'platform', 'util'],
  shell: ['state', 'platform', 'util'],
  app: ['shell', 'commands', 'state', 'ai', 'hardware', 'system', 'tweaks', 'scan', 'database', 'platform', 'util'],
  main: ['app', 'shell', 'state', 'platform', 'util'],
};

// The room of a path relative to the root: its first folder.
function room(path) {
  const slash = path.indexOf('/');
  return slash < 0 ? 'main' : path.slice(0, slash);
}

function* sources(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* sources(path);
    else if (/\.(h|hpp|hh|inc|c|cc|cpp|cxx)$/.test(entry.name)) yield path;
  }
}

function isFile(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

// The text as the preprocessor sees its directives: line continuations
// joined and comments replaced by a space, keeping string literals whole.
function preprocessed(text) {
  const joined = text.replace(/\\\r?\n/g, '');
  let out = '';
  for (let i = 0; i < joined.length; ) {
    const c = joined[i];
    if (c === '"' || c === "'") {
      let j = i + 1;
      while (j < joined.length && joined[j] !== c && joined[j] !== '\n') j += joined[j] === '\\' ? 2 : 1;
      out += joined.slice(i, j + 1);
      i = j + 1;
    } else if (joined.startsWith('//', i)) {
      while (i < joined.length && joined[i] !== '\n') i += 1;
    } else if (joined.startsWith('/*', i)) {
      const end = joined.indexOf('*/', i + 2);
      const comment = joined.slice(i, end < 0 ? joined.length : end + 2);
      out += comment.includes('\n') ? '\n'.repeat(comment.split('\n').length - 1) : ' ';
      i = end < 0 ? joined.length : end + 2;
    } else {
      out += c;
      i += 1;
    }
  }
  return out;
}

// The file of the tree an include names, relative to the root, or null when
// it names none. A quoted name is looked up beside the including file first,
// then on the include path; a bracketed one only on the include path.
function resolved(from, quoted, name) {
  const clean = name.replace(/\\/g, '/');
  const candidates = [];
  if (quoted && !clean.startsWith('/')) candidates.push(resolve(dirname(from), clean));
  candidates.push(clean.startsWith('/') ? clean : resolve(root, clean));
  for (const full of candidates) {
    const rel = relative(root, full).split(sep).join('/');
    if (rel.startsWith('..') || posix.isAbsolute(rel)) continue;
    if (isFile(full)) return rel;
  }
  return null;
}

const directive = /^[ \t]*#[ \t]*include(?:_next)?\b[ \t]*(.*)$/gm;
const problems = [];
for (const file of sources(root)) {
  const where = relative(root, file).split(sep).join('/');
  const from = room(where);
  if (!(from in allowed)) {
    problems.push(`${where} is in a room the layering does not know (${from})`);
    continue;
  }
  for (const m of preprocessed(readFileSync(file, 'utf8')).matchAll(directive)) {
    const spec = m[1].trim();
    const named = /^"([^"]*)"/.exec(spec) ?? /^<([^>]*)>/.exec(spec);
    if (!named) {
      problems.push(`${where} includes ${spec}, which names no file this check can resolve`);
      continue;
    }
    if (named[1].trim() === 'iostream') {
      problems.push(`${where} includes <iostream>, which builds the C++ streams at every start (write through util/console.h)`);
      continue;
    }
    const target = resolved(file, spec.startsWith('"'), named[1]);
    if (target === null) continue; // the standard library, generated or third-party
    const to = room(target);
    if (to !== from && !allowed[from].includes(to)) {
      problems.push(`${where} includes ${target} (${from} -> ${to} is not allowed)`);
    }
  }
}
for (const p of problems) console.log(`check-layers: ${p}`);
if (problems.length === 0) console.log('check-layers: ok');
process.exit(problems.length === 0 ? 0 : 1);
