// The front end's reply types as shapes, in the form the native side
// describes its replies (quillbright-invoke --reply-shapes): "string",
// "number", "boolean", "null", "unknown"; { nullable }, { list }, { map },
// { union }, { record: [{ key, shape, omittable }] }. Types are found wherever
// src/ declares them, so the tests follow the front end when files move.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

// Every .ts/.tsx file under `dir` but tests.
function sourceFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

function withoutComments(text) {
  return text.replace(/\/\/[^\n]*/g, '').replace(/\/\*[\s\S]*?\*\//g, '');
}

// +1 for an opening bracket at `i`, -1 for a closing one (the > of => is none).
function depthChange(text, i) {
  const c = text[i];
  if ('{<(['.includes(c)) return 1;
  if ('})]'.includes(c) || (c === '>' && text[i - 1] !== '=')) return -1;
  return 0;
}

// The text between the bracket at `open` and its partner.
function bracketed(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i += 1) {
    depth += depthChange(text, i);
    if (depth === 0) return text.slice(open + 1, i);
  }
  throw new Error(`unbalanced brackets from ${open}`);
}

// Splits `text` at `separator` where no bracket is open.
function splitTop(text, separator) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    depth += depthChange(text, i);
    if (depth === 0 && c === separator) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts.map((p) => p.trim()).filter((p) => p !== '');
}

// name -> [{ file, type }] for every `interface X {...}` (type: '{...}') and
// `type X = ...;` of the given files, with lookup(name, fromFile): the
// declaration in the referring file first, else the one declaration of that
// name.
export function declaredTypes(files = sourceFiles(join(import.meta.dirname, '../../src'))) {
  const declared = new Map();
  const add = (name, file, type) => declared.set(name, [...(declared.get(name) ?? []), { file, type }]);
  for (const file of files) {
    const text = withoutComments(typeof file === 'string' ? readFileSync(file, 'utf8') : file.text);
    const name = typeof file === 'string' ? file : file.name;
    for (const m of text.matchAll(/(?:^|\n)\s*(?:export\s+)?interface\s+(\w+)[^{]*\{/g)) {
      add(m[1], name, `{${bracketed(text, m.index + m[0].length - 1)}}`);
    }
    for (const m of text.matchAll(/(?:^|\n)\s*(?:export\s+)?type\s+(\w+)\s*=\s*/g)) {
      let end = m.index + m[0].length;
      let depth = 0;
      for (; end < text.length; end += 1) {
        const c = text[end];
        depth += depthChange(text, end);
        if (depth === 0 && (c === ';' || (c === '\n' && /^\s*(export|type|interface|import|const|function)\b/.test(text.slice(end + 1))))) break;
      }
      add(m[1], name, text.slice(m.index + m[0].length, end).trim());
    }
  }
  return {
    has: (name) => declared.has(name),
    lookup(name, fromFile) {
      const list = declared.get(name) ?? [];
      const own = list.find((d) => d.file === fromFile);
      if (own) return own;
      if (new Set(list.map((d) => d.type)).size !== 1) {
        throw new Error(`${name} is declared differently in ${list.map((d) => d.file).join(', ')}`);
      }
      return list[0];
    },
  };
}

// The fields of a record body: [key, optional, type text] in declared order.
function fields(body) {
  return splitTop(body.replace(/\n/g, ';'), ';')
    .flatMap((line) => splitTop(line, ','))
    .map((field) => {
      const m = /^(?:readonly\s+)?['"]?(\w+)['"]?(\?)?\s*:\s*([\s\S]+)$/.exec(field);
      if (!m) throw new Error(`cannot read the field ${field}`);
      return [m[1], m[2] === '?', m[3].trim()];
    });
}

// A type text as a shape.
export function shapeOf(type, types, fromFile = undefined, seen = []) {
  // A map intersected with records that name some of its keys is the map:
  // the compiler holds the named keys to the map's value type.
  const joined = splitTop(type, '&');
  if (joined.length > 1) {
    const shapes = joined.map((p) => shapeOf(p, types, fromFile, seen));
    const map = shapes.find((s) => s.map);
    if (!map || !shapes.every((s) => s === map || s.record)) throw new Error(`cannot read the intersection ${type}`);
    return map;
  }
  const parts = splitTop(type, '|').filter((p) => p !== 'undefined');
  if (parts.length > 1) {
    const nonNull = parts.filter((p) => p !== 'null');
    const inner = nonNull.length === 1 ? shapeOf(nonNull[0], types, fromFile, seen) : alternatives(nonNull, types, fromFile, seen);
    return nonNull.length < parts.length ? { nullable: inner } : inner;
  }
  const only = parts[0];
  if (/^\(([\s\S]*)\)$/.test(only) && bracketed(only, 0).length === only.length - 2) {
    return shapeOf(only.slice(1, -1), types, fromFile, seen);
  }
  if (/^readonly\s/.test(only)) return shapeOf(only.replace(/^readonly\s+/, ''), types, fromFile, seen);
  if (only.endsWith('[]')) return { list: shapeOf(only.slice(0, -2), types, fromFile, seen) };
  const generic = /^(\w+)<([\s\S]*)>$/.exec(only);
  if (generic && generic[1] === 'Array') return { list: shapeOf(generic[2], types, fromFile, seen) };
  if (generic && generic[1] === 'Record') {
    const [key, value] = splitTop(generic[2], ',');
    if (key !== 'string') throw new Error(`a record keyed by ${key} in ${type}`);
    return { map: shapeOf(value, types, fromFile, seen) };
  }
  if (only.startsWith('{')) {
    const index = /^\s*\[\s*\w+\s*:\s*string\s*\]\s*:\s*([\s\S]+?)[\s;,]*$/.exec(bracketed(only, 0));
    if (index) return { map: shapeOf(index[1], types, fromFile, seen) };
    return {
      record: fields(bracketed(only, 0)).map(([key, optional, inner]) => ({
        key,
        shape: shapeOf(inner, types, fromFile, seen),
        ...(optional ? { omittable: true } : {}),
      })),
    };
  }
  if (/^'[^']*'$|^"[^"]*"$/.test(only)) return 'string';
  if (/^-?\d/.test(only)) return 'number';
  if (only === 'true' || only === 'false') return 'boolean';
  if (['string', 'number', 'boolean', 'null', 'unknown'].includes(only)) return only;
  if (types.has(only)) {
    if (seen.includes(only)) throw new Error(`${only} refers to itself`);
    const { file, type: declared } = types.lookup(only, fromFile);
    return shapeOf(declared, types, file, [...seen, only]);
  }
  throw new Error(`unexpected type ${only} in ${type}`);
}

// Alternatives that are all texts (literal or not) read as one text.
function alternatives(parts, types, fromFile, seen) {
  const shapes = parts.map((p) => shapeOf(p, types, fromFile, seen));
  return shapes.every((s) => s === 'string') ? 'string' : { union: shapes };
}

// A shape with record fields by key and union alternatives in one order, so
// that two declarations that mean the same compare equal.
export function normalised(shape) {
  if (typeof shape === 'string') return shape;
  if (shape.nullable) return { nullable: normalised(shape.nullable) };
  if (shape.list) return { list: normalised(shape.list) };
  if (shape.map) return { map: normalised(shape.map) };
  if (shape.union) {
    return { union: shape.union.map(normalised).sort((a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b))) };
  }
  return {
    record: shape.record
      .map((f) => ({ key: f.key, shape: normalised(f.shape), ...(f.omittable ? { omittable: true } : {}) }))
      .sort((a, b) => a.key.localeCompare(b.key)),
  };
}

// Every difference between `value` and `shape`, each naming where it is.
export function differences(value, shape, where) {
  if (shape === 'unknown') return [];
  if (typeof shape === 'string') {
    const kind = value === null ? 'null' : typeof value;
    return kind === shape ? [] : [`${where}: ${kind}, declared ${shape}`];
  }
  if (shape.nullable) return value === null ? [] : differences(value, shape.nullable, where);
  if (shape.list) {
    if (!Array.isArray(value)) return [`${where}: not a list`];
    return value.flatMap((item, i) => differences(item, shape.list, `${where}[${i}]`));
  }
  const object = value !== null && typeof value === 'object' && !Array.isArray(value);
  if (shape.union) {
    const each = shape.union.map((s) => differences(value, s, where));
    return each.some((d) => d.length === 0) ? [] : [`${where}: none of the declared alternatives (${each.flat().join('; ')})`];
  }
  if (!object) return [`${where}: not an object`];
  if (shape.map) return Object.entries(value).flatMap(([k, v]) => differences(v, shape.map, `${where}.${k}`));
  const declared = shape.record.map((f) => f.key);
  const sent = Object.keys(value);
  const out = [
    ...sent.filter((k) => !declared.includes(k)).map((k) => `${where}.${k}: sent but not declared`),
    ...shape.record.filter((f) => !f.omittable && !sent.includes(f.key)).map((f) => `${where}.${f.key}: declared but not sent`),
  ];
  for (const f of shape.record) {
    if (f.key in value) out.push(...differences(value[f.key], f.shape, `${where}.${f.key}`));
  }
  return out;
}

// Where a recorded reply and a live one are built differently: other kinds
// or other keys. Values (times, ids, readings) may differ, and a null or an
// empty list stands for any value, so only the build counts.
export function buildDifferences(recorded, live, where) {
  if (recorded === null || live === null) return [];
  const kind = (v) => (Array.isArray(v) ? 'list' : typeof v);
  if (kind(recorded) !== kind(live)) return [`${where}: recorded ${kind(recorded)}, now ${kind(live)}`];
  if (Array.isArray(recorded)) {
    if (recorded.length === 0 || live.length === 0) return [];
    return [
      ...new Set([
        ...recorded.flatMap((item, i) => buildDifferences(item, live[0], `${where}[${i}]`)),
        ...live.flatMap((item, i) => buildDifferences(recorded[0], item, `${where}[${i}]`)),
      ]),
    ];
  }
  if (typeof recorded !== 'object') return [];
  const keys = (v) => Object.keys(v).sort().join(', ');
  if (keys(recorded) !== keys(live)) return [`${where}: recorded keys ${keys(recorded)}, now ${keys(live)}`];
  return Object.keys(recorded).flatMap((k) => buildDifferences(recorded[k], live[k], `${where}.${k}`));
}

// Each command's reply type as the command client declares it: the type
// argument of every send<T>('command', ...) in src/api/client.ts, several
// of one command read as their union.
export function clientReplyTypes(clientText) {
  const text = withoutComments(clientText);
  const found = new Map();
  for (const m of text.matchAll(/\bsend<([^(]+?)>\(\s*'(\w+)'/g)) {
    const list = found.get(m[2]) ?? [];
    if (!list.includes(m[1].trim())) list.push(m[1].trim());
    found.set(m[2], list);
  }
  return new Map([...found].map(([cmd, list]) => [cmd, list.map((t) => (list.length > 1 ? `(${t})` : t)).join(' | ')]));
}
