// The reference side of the tokenizer figures in scripts/bench-work: the
// `tokenizers` package from npm, loaded fresh, encoding the whole of a text
// once in calls of SIZE bytes cut exactly as quillbright-work-bench cuts them
// (never inside a character), one call after the other as a caller with one
// text at a time would. Writes the ids (32-bit, this machine's byte order) to
// IDS_OUT and prints one JSON line of figures.
//
// Usage: node scripts/bench-tokenizer-package.mjs PACKAGE_DIR TOKENIZER.JSON TEXT SIZE IDS_OUT
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [packageDir, tokenizerFile, textFile, sizeText, idsFile] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(packageDir), 'index.js'));
const { Tokenizer } = require(path.resolve(packageDir));

function cut(bytes, size) {
  const pieces = [];
  for (let at = 0; at < bytes.length; ) {
    let end = Math.min(at + size, bytes.length);
    while (end > at && end < bytes.length && (bytes[end] & 0xc0) === 0x80) end -= 1;
    if (end === at) end = Math.min(at + size, bytes.length);
    pieces.push(bytes.subarray(at, end).toString('utf8'));
    at = end;
  }
  return pieces;
}

const loadStart = performance.now();
const tokenizer = Tokenizer.fromFile(tokenizerFile);
const loadSeconds = (performance.now() - loadStart) / 1e3;
const bytes = readFileSync(textFile);
const pieces = cut(bytes, Number(sizeText));
const perCall = [];
const start = performance.now();
for (const piece of pieces) {
  const encoding = await tokenizer.encode(piece, null, { addSpecialTokens: false });
  perCall.push(encoding.getIds());
}
const seconds = (performance.now() - start) / 1e3;
const ids = perCall.flat();
writeFileSync(idsFile, new Uint32Array(ids));
process.stdout.write(
  `${JSON.stringify({
    bytes: bytes.length,
    calls: pieces.length,
    tokens: ids.length,
    seconds,
    mb_per_second: bytes.length / seconds / 1e6,
    load_seconds: loadSeconds,
  })}\n`,
);
