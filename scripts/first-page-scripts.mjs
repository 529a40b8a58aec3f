#!/usr/bin/env node
// The scripts a window loads before the dashboard can draw its cards: the
// page shell's entry and everything it imports statically, plus the
// dashboard's own chunk and its static imports (chunks fetched later by a
// dynamic import, such as the chart, are not counted). Printed raw and as
// brotli at the level the program embeds them, beside the goal.
//
// Usage: node scripts/first-page-scripts.mjs [dist]
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const GOAL_KB = 120;
const dist = process.argv[2] ?? 'dist';
const html = readFileSync(join(dist, 'index.html'), 'utf8');
const chunks = new Set();

function walk(file) {
  if (chunks.has(file)) return;
  chunks.add(file);
  const text = readFileSync(join(dist, file), 'utf8');
  // Static imports only: `import ... from "./x.js"` and `import "./x.js"`.
  for (const m of text.matchAll(/(?:\bimport\s*|\bfrom\s*)["']\.\/([^"']+\.js)["']/g)) walk(`assets/${m[1]}`);
}

for (const m of html.matchAll(/<script[^>]*\bsrc="\/(assets\/[^"]+\.js)"/g)) walk(m[1]);
const page = readdirSync(join(dist, 'assets')).find((f) => /^Dashboard-[\w-]+\.js$/.test(f));
if (!page) throw new Error(`no dashboard chunk in ${dist}/assets`);
walk(`assets/${page}`);

let raw = 0;
let brotli = 0;
for (const file of chunks) {
  const bytes = readFileSync(join(dist, file));
  raw += bytes.length;
  brotli += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}
const kb = (n) => (n / 1000).toFixed(1);
console.log(`first page's scripts: ${chunks.size} files, ${kb(raw)} KB, ${kb(brotli)} KB brotli (goal <= ${GOAL_KB} KB brotli)`);
