import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';
import { afterEach, describe, expect, it } from 'vitest';
// @ts-expect-error -- plain ES module without type declarations
import { buildTable, cppBytesLiteral, inlineScriptHashes, renderCpp, sha256Source, writeIfChanged } from '../../scripts/embed-assets.mjs';

// Reference digests computed with `openssl dgst -sha256 -binary | base64`.
const ALERT_1 = "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='";
const EMPTY = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
const CONSOLE_HI = "'sha256-BaqacLJJ+XuW7nqK6YVeA3VvI1BYJ2dGZoulLrJml2E='";

// Reads a literal made of adjacent "..." pieces back into bytes, the way a
// C++ compiler would.
function parseCppLiteral(text: string): Buffer {
  const bytes: number[] = [];
  for (const piece of text.matchAll(/"((?:[^"\\]|\\[0-7]{3})*)"/g)) {
    const body = piece[1];
    for (let i = 0; i < body.length; ) {
      if (body[i] === '\\') {
        bytes.push(parseInt(body.slice(i + 1, i + 4), 8));
        i += 4;
      } else {
        bytes.push(body.charCodeAt(i));
        i += 1;
      }
    }
  }
  return Buffer.from(bytes);
}

describe('hash sources', () => {
  it('match the reference digests', () => {
    expect(sha256Source(Buffer.from('alert(1)'))).toBe(ALERT_1);
    expect(sha256Source(Buffer.alloc(0))).toBe(EMPTY);
    expect(sha256Source(Buffer.from('alert(1)'))).toHaveLength(53);
  });

  it.each([
    ['no scripts', '<html><head></head></html>', []],
    ['one inline script', '<script>alert(1)</script>', [ALERT_1]],
    ['external scripts are skipped', '<script type="module" crossorigin src="/assets/a.js"></script>', []],
    ['attributes and case', "<SCRIPT type='text/javascript'>\n  console.log('hi');\n</SCRIPT >", [CONSOLE_HI]],
    ['empty and in order', '<script></script><p></p><script>alert(1)</script>', [EMPTY, ALERT_1]],
  ])('inline scripts: %s', (_name, html, expected) => {
    expect(inlineScriptHashes(html)).toEqual(expected);
  });
});

describe('asset table', () => {
  let dir = '';
  afterEach(() => {
    if (dir) rmSync(dir, { recursive: true, force: true });
    dir = '';
  });

  it('compresses every file under its rooted key and hashes the scripts', () => {
    dir = mkdtempSync(join(tmpdir(), 'qb-dist-'));
    mkdirSync(join(dir, 'assets'));
    writeFileSync(join(dir, 'index.html'), '<html><head><script>alert(1)</script></head></html>');
    writeFileSync(join(dir, 'assets', 'b-1.js'), 'alert(1)');
    writeFileSync(join(dir, 'assets', 'a-2.js'), '');
    writeFileSync(join(dir, 'assets', 'a-2.js.map'), '{}');
    writeFileSync(join(dir, 'assets', 'style.css'), 'body{}');

    const table = buildTable(dir);
    const keys = table.entries.map((e: { key: string }) => e.key);
    expect(keys).toEqual(['/assets/a-2.js', '/assets/a-2.js.map', '/assets/b-1.js', '/assets/style.css', '/index.html']);
    const script = table.entries.find((e: { key: string }) => e.key === '/assets/b-1.js');
    expect(brotliDecompressSync(script.compressed).toString()).toBe('alert(1)');
    expect(table.scriptHashes).toEqual([EMPTY, ALERT_1].sort());
    expect(table.pageHashes).toEqual({ '/index.html': [ALERT_1] });

    const cpp = renderCpp(table);
    expect(cpp).toContain(`page_hashes["/index.html"] = {"${ALERT_1}"};`);
    expect(cpp).toContain(`assets.emplace("/assets/b-1.js", std::string(kAsset2, ${script.compressed.length}));`);
  });

  it('writes a valid empty table without a build', () => {
    const cpp = renderCpp({ entries: [], scriptHashes: [], pageHashes: {} });
    expect(cpp).toContain('const AssetTable& embedded_assets()');
    expect(cpp).not.toContain('kAsset0');
  });
});

describe('the date the embedded files last changed', () => {
  it('is kept while the files stay the same and moves when they change', () => {
    const out = join(mkdtempSync(join(tmpdir(), 'qb-generated-')), 'embedded_assets.cpp');
    try {
      const table = { entries: [{ key: '/a.js', compressed: Buffer.from('x') }], scriptHashes: [], pageHashes: {} };
      const stamped = () => Number(/changed_at = (\d+);/.exec(readFileSync(out, 'utf8'))![1]);
      expect(writeIfChanged(out, (at: number) => renderCpp(table, at))).toBe(true);
      const first = stamped();
      expect(Math.abs(first - Date.now() / 1000)).toBeLessThan(60);
      // Rewritten by hand to an older date: an unchanged table keeps it.
      writeFileSync(out, renderCpp(table, 1000));
      expect(writeIfChanged(out, (at: number) => renderCpp(table, at))).toBe(false);
      expect(stamped()).toBe(1000);
      const changed = { ...table, entries: [{ key: '/a.js', compressed: Buffer.from('y') }] };
      expect(writeIfChanged(out, (at: number) => renderCpp(changed, at))).toBe(true);
      expect(stamped()).toBeGreaterThan(1000);
    } finally {
      rmSync(dirname(out), { recursive: true, force: true });
    }
  });
});

describe('C++ byte literals', () => {
  it.each([
    ['every byte value', Buffer.from(Array.from({ length: 256 }, (_, i) => i))],
    ['escapes followed by digits', Buffer.from([0, 0x31, 0x32, 0x0a, 0x37, 0x22, 0x38, 0x5c, 0x39])],
    ['trigraph look-alikes', Buffer.from('??=??/??(')],
    ['empty', Buffer.alloc(0)],
    ['long', Buffer.from('x'.repeat(1000))],
  ])('round-trips %s', (_name, bytes) => {
    expect(parseCppLiteral(cppBytesLiteral(bytes)).equals(bytes)).toBe(true);
  });
});
