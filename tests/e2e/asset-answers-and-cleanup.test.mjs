// The real program in loopback mode: what it answers for the embedded
// files (stored brotli bytes to a client that takes them, caching headers,
// 304 for a copy still current), and a disk cleanup whose freed bytes equal
// the estimate with links in the folders it empties.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { brotliDecompressSync } from 'node:zlib';
import { startApp } from './harness.mjs';

let app;
let outside;

before(async () => {
  app = await startApp({
    prepare({ simFolder }) {
      const c = join(simFolder, 'drives', 'c');
      outside = join(c, 'Keep');
      mkdirSync(join(outside, 'full'), { recursive: true });
      mkdirSync(join(outside, 'empty'), { recursive: true });
      writeFileSync(join(outside, 'precious.doc'), Buffer.alloc(7000, 1));
      writeFileSync(join(outside, 'full', 'inside.doc'), Buffer.alloc(3000, 2));
      const temp = join(c, 'Windows', 'Temp', 'e2e-links');
      mkdirSync(join(temp, 'deeper', 'still'), { recursive: true });
      for (let i = 0; i < 30; i += 1) {
        writeFileSync(join(temp, i % 2 ? 'deeper' : 'deeper/still', `junk-${i}.tmp`), Buffer.alloc(100 * i + 1, 3));
      }
      symlinkSync(join(outside, 'precious.doc'), join(temp, 'to-file'));
      symlinkSync(join(outside, 'full'), join(temp, 'deeper', 'to-full-folder'));
      symlinkSync(join(outside, 'empty'), join(temp, 'to-empty-folder'));
      symlinkSync(join(outside, 'gone.doc'), join(temp, 'dangling'));
    },
  });
});

after(async () => {
  await app?.stop();
});

// One GET with the given request fields; the body as bytes.
function get(path, headers = {}) {
  return new Promise((resolveAnswer, reject) => {
    const req = request(
      { host: '127.0.0.1', port: app.port, path, headers: { Host: `127.0.0.1:${app.port}`, ...headers } },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolveAnswer({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      },
    );
    req.on('error', reject);
    req.end();
  });
}

describe('embedded files from the real program', () => {
  it('sends the stored brotli bytes to a client that takes them, plain bytes to one that does not', async () => {
    const shell = await get('/', { 'Accept-Encoding': 'gzip, deflate, br' });
    assert.equal(shell.status, 200);
    assert.equal(shell.headers['content-encoding'], undefined, 'the page shell gets the bridge added, so goes out plain');
    assert.equal(shell.headers['cache-control'], 'no-cache');
    const scripts = [...shell.body.toString().matchAll(/src="(\/assets\/[^"]+\.js)"/g)].map((m) => m[1]);
    assert.ok(scripts.length > 0, shell.body.toString());

    for (const script of scripts) {
      const encoded = await get(script, { 'Accept-Encoding': 'gzip, deflate, br, zstd' });
      const plain = await get(script, { 'Accept-Encoding': 'gzip' });
      assert.equal(encoded.status, 200, script);
      assert.equal(encoded.headers['content-encoding'], 'br', script);
      assert.equal(plain.headers['content-encoding'], undefined, script);
      assert.ok(encoded.body.length < plain.body.length, script);
      assert.ok(brotliDecompressSync(encoded.body).equals(plain.body), script);
      for (const answer of [encoded, plain]) {
        assert.equal(answer.headers['cache-control'], 'public, max-age=31536000, immutable', script);
        assert.equal(answer.headers.vary, 'Accept-Encoding', script);
        assert.match(answer.headers['last-modified'], /^[A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} GMT$/);
      }
      assert.notEqual(encoded.headers.etag, plain.headers.etag, script);
    }
  });

  it('names the bridge script by its version, kept for good under that name only', async () => {
    const shell = await get('/');
    const src = /<script src="(\/__quillbright\/bridge\.js\?v=[0-9a-f]{16})"><\/script>/.exec(shell.body.toString())?.[1];
    assert.ok(src, shell.body.toString());
    const bridge = await get(src);
    assert.equal(bridge.status, 200);
    assert.equal(bridge.headers['cache-control'], 'public, max-age=31536000, immutable');
    assert.ok(!bridge.body.toString().includes(app.token), 'the token never travels inside a served file');
    for (const other of ['/__quillbright/bridge.js', '/__quillbright/bridge.js?v=0000000000000000', `${src}&v=1`]) {
      const stale = await get(other);
      assert.equal(stale.headers['cache-control'], 'no-store', other);
      assert.ok(stale.body.equals(bridge.body), other);
    }
    // The same program names the same bridge on every page it serves.
    assert.ok((await get('/settings')).body.toString().includes(src));
  });

  it('answers 304 without a body for a copy that is still current, and only then', async () => {
    const shell = await get('/');
    const script = /src="(\/assets\/[^"]+\.js)"/.exec(shell.body.toString())[1];
    const first = await get(script, { 'Accept-Encoding': 'br' });
    const cases = [
      [{ 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag }, 304],
      [{ 'Accept-Encoding': 'br', 'If-None-Match': `W/${first.headers.etag}` }, 304],
      [{ 'Accept-Encoding': 'br', 'If-Modified-Since': first.headers['last-modified'] }, 304],
      [{ 'Accept-Encoding': 'identity', 'If-None-Match': first.headers.etag }, 200],
      [{ 'Accept-Encoding': 'br', 'If-None-Match': '"something-else"' }, 200],
      [{ 'Accept-Encoding': 'br', 'If-Modified-Since': 'Thu, 01 Jan 1970 00:00:00 GMT' }, 200],
      [{ 'Accept-Encoding': 'br', 'If-None-Match': 'x'.repeat(8000) }, 200],
    ];
    for (const [headers, status] of cases) {
      const answer = await get(script, headers);
      assert.equal(answer.status, status, JSON.stringify(headers).slice(0, 200));
      if (status === 304) {
        assert.equal(answer.body.length, 0);
        assert.equal(answer.headers.etag, first.headers.etag);
      }
    }
    const again = await get('/dashboard', { 'If-None-Match': shell.headers.etag });
    assert.equal(again.status, 304);
    // The program still serves after the bodiless answers.
    assert.equal((await get(script)).status, 200);
  });
});

describe('disk cleanup in the real program', () => {
  it('frees exactly the estimate with links in the folder, and leaves what they point at', async () => {
    const before = await app.invoke('get_cleanup_estimates');
    assert.ok(before.temp_files > 100 * 29 * 15, String(before.temp_files));
    const result = await app.invoke('run_cleanup', { categories: ['temp_files'] });
    assert.equal(result.cleanedItems.length, 1);
    assert.equal(result.cleanedItems[0].size, before.temp_files);
    assert.equal(result.freedSpace, before.temp_files);
    assert.equal(statSync(join(outside, 'precious.doc')).size, 7000);
    assert.equal(readFileSync(join(outside, 'full', 'inside.doc')).length, 3000);
    assert.ok(existsSync(join(outside, 'empty')));
    assert.equal((await app.invoke('get_cleanup_estimates')).temp_files, 0);
  });
});
