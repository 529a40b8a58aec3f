// The snapshot the native side answers against the front end's SystemInfo
// type: the same keys at every level, and values of the declared kinds. The
// type is found wherever src/ declares it, so the test follows the front end
// when its files move.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { root, startApp } from './harness.mjs';

// Every .ts/.tsx file under src/ but tests.
function sourceFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

// The text between the brace at `open` and its partner.
function braced(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i += 1) {
    if (text[i] === '{') depth += 1;
    if (text[i] === '}' && (depth -= 1) === 0) return text.slice(open + 1, i);
  }
  throw new Error(`unbalanced braces from ${open}`);
}

// name -> [{ file, body }] of every `interface X {` and `type X = {`
// declared in src/, with lookup(name, fromFile): the declaration in the
// referring file first, else the one declaration of that name.
function declaredRecords() {
  const declared = new Map();
  const head = /(?:^|\n)\s*(?:export\s+)?(?:interface\s+(\w+)[^{]*|type\s+(\w+)\s*=\s*)\{/g;
  for (const file of sourceFiles(join(root, 'src'))) {
    const text = readFileSync(file, 'utf8').replace(/\/\/[^\n]*/g, '').replace(/\/\*[\s\S]*?\*\//g, '');
    for (const m of text.matchAll(head)) {
      const name = m[1] ?? m[2];
      const list = declared.get(name) ?? [];
      list.push({ file, body: braced(text, m.index + m[0].length - 1) });
      declared.set(name, list);
    }
  }
  return recordTable(declared);
}

function recordTable(declared) {
  return {
    has: (name) => declared.has(name),
    lookup(name, fromFile) {
      const list = declared.get(name) ?? [];
      const own = list.find((d) => d.file === fromFile);
      if (own) return own;
      if (new Set(list.map((d) => d.body)).size !== 1) {
        throw new Error(`${name} is declared differently in ${list.map((d) => d.file).join(', ')}`);
      }
      return list[0];
    },
  };
}

// The fields of a record body: [key, type text] in declared order.
function fields(body) {
  const out = [];
  let at = 0;
  while (at < body.length) {
    const m = /\s*(\w+)\??\s*:\s*/y;
    m.lastIndex = at;
    const found = m.exec(body);
    if (!found) {
      if (/^[\s;,]*$/.test(body.slice(at))) break;
      throw new Error(`cannot read the field at: ${body.slice(at, at + 40)}`);
    }
    at = m.lastIndex;
    let depth = 0;
    let end = at;
    for (; end < body.length; end += 1) {
      const c = body[end];
      if (c === '{' || c === '<' || c === '(' || c === '[') depth += 1;
      if (c === '}' || c === '>' || c === ')' || c === ']') depth -= 1;
      if (depth === 0 && (c === ';' || c === ',' || c === '\n')) break;
    }
    out.push([found[1], body.slice(at, end).trim()]);
    at = end + 1;
  }
  return out;
}

// A type text as a shape: { kinds: Set of 'string'|'number'|'boolean'|'null' }
// for a value, { record: [[key, shape]...] } or { items: shape }.
function shapeOf(type, records, fromFile, seen = []) {
  const parts = type.split('|').map((p) => p.trim()).filter((p) => p !== 'undefined');
  const nonNull = parts.filter((p) => p !== 'null');
  if (nonNull.length === 1) {
    const only = nonNull[0];
    const array = /^(.+)\[\]$/.exec(only) ?? /^Array<(.+)>$/.exec(only);
    if (array) return { nullable: parts.includes('null'), items: shapeOf(array[1], records, fromFile, seen) };
    if (only.startsWith('{')) {
      return { nullable: parts.includes('null'), record: recordShape(only.slice(1, -1), records, fromFile, seen) };
    }
    if (records.has(only)) {
      if (seen.includes(only)) throw new Error(`${only} refers to itself`);
      const { file, body } = records.lookup(only, fromFile);
      return { nullable: parts.includes('null'), record: recordShape(body, records, file, [...seen, only]) };
    }
  }
  const kinds = new Set(parts);
  for (const kind of kinds) {
    if (!['string', 'number', 'boolean', 'null'].includes(kind)) throw new Error(`unexpected type ${kind} in ${type}`);
  }
  return { kinds };
}

function recordShape(body, records, fromFile, seen) {
  return fields(body).map(([key, type]) => [key, shapeOf(type, records, fromFile, seen)]);
}

// Every difference between `value` and `shape`, each naming where it is.
function differences(value, shape, where) {
  if (value === null && shape.nullable) return [];
  if (shape.kinds) {
    const kind = value === null ? 'null' : typeof value;
    return shape.kinds.has(kind) ? [] : [`${where}: ${kind}, declared ${[...shape.kinds].join(' | ')}`];
  }
  if (shape.items) {
    if (!Array.isArray(value)) return [`${where}: not a list`];
    // A record list must hold something, or its keys would go unchecked.
    if (shape.items.record && value.length === 0) return [`${where}: empty, so its items' keys cannot be checked`];
    return value.flatMap((item, i) => differences(item, shape.items, `${where}[${i}]`));
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return [`${where}: not an object`];
  const declared = shape.record.map(([key]) => key);
  const sent = Object.keys(value);
  const out = [
    ...sent.filter((k) => !declared.includes(k)).map((k) => `${where}.${k}: sent but not declared`),
    ...declared.filter((k) => !sent.includes(k)).map((k) => `${where}.${k}: declared but not sent`),
  ];
  for (const [key, inner] of shape.record) {
    if (key in value) out.push(...differences(value[key], inner, `${where}.${key}`));
  }
  return out;
}

describe('the snapshot and the front end type', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
  });

  it('sends exactly the keys SystemInfo declares, with values of the declared kinds', async () => {
    const records = declaredRecords();
    assert.ok(records.has('SystemInfo'), 'src/ declares no SystemInfo');
    const { file, body } = records.lookup('SystemInfo');
    const shape = { record: recordShape(body, records, file, ['SystemInfo']) };
    for (const cmd of ['get_system_info', 'get_hardware_snapshot']) {
      const snapshot = await app.invoke(cmd);
      assert.deepEqual(differences(snapshot, shape, cmd), []);
    }
  });

  it('finds a drifted key on either side', () => {
    const records = recordTable(
      new Map([
        ['Inner', [{ file: 'a.ts', body: 'a: number;\n b: string | null;' }, { file: 'b.ts', body: 'other: string' }]],
        ['Outer', [{ file: 'a.ts', body: 'inner: Inner;\n list: Inner[];\n tags: string[]' }]],
      ]),
    );
    const shape = { record: recordShape(records.lookup('Outer').body, records, 'a.ts', ['Outer']) };
    const good = { inner: { a: 1, b: null }, list: [{ a: 2, b: 'x' }], tags: ['t'] };
    assert.deepEqual(differences(good, shape, 's'), []);
    assert.deepEqual(differences({ ...good, inner: { a: 1, b: null, c: 3 } }, shape, 's'), ['s.inner.c: sent but not declared']);
    assert.deepEqual(differences({ ...good, list: [{ a: 2 }] }, shape, 's'), ['s.list[0].b: declared but not sent']);
    assert.deepEqual(differences({ ...good, inner: { a: '1', b: null } }, shape, 's'), ['s.inner.a: string, declared number']);
    assert.deepEqual(differences({ ...good, list: [] }, shape, 's'), ['s.list: empty, so its items\' keys cannot be checked']);
  });
});
