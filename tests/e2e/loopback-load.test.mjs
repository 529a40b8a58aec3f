// The loopback mode of the real program under load and hostile clients:
// raw sockets that send heads without bodies, trickle their heads, burst
// in by the hundred, and a page's cheap read sent while many snapshots are
// being taken.
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { startApp } from './harness.mjs';

let app;

before(async () => {
  app = await startApp();
});

after(async () => {
  await app?.stop();
});

// Opens a connection, sends `text` and resolves with the first answer's
// status and whether the server closed the connection after it. Resolves
// null when no whole answer arrives within `limit` ms (the bound on a
// hang, not a measure of speed).
function rawExchange(text, { limit = 20000 } = {}) {
  return new Promise((resolve) => {
    const socket = connect(app.port, '127.0.0.1');
    let received = '';
    let answer = null;
    const timer = setTimeout(() => finish(null), limit);
    function finish(result) {
      clearTimeout(timer);
      socket.destroy();
      resolve(result);
    }
    socket.on('connect', () => socket.write(text));
    socket.on('data', (chunk) => {
      received += chunk.toString('latin1');
      const end = received.indexOf('\r\n\r\n');
      if (end >= 0 && !answer) answer = { status: Number(received.slice(9, 12)), head: received.slice(0, end) };
    });
    socket.on('end', () => finish(answer && { ...answer, closed: true }));
    socket.on('error', () => finish(answer && { ...answer, closed: true }));
  });
}

function invokeHead(fields) {
  return `POST /invoke HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\n${fields.join('\r\n')}\r\n\r\n`;
}

// Resolves with the command's answer text and the time it arrived.
async function timedInvoke(cmd) {
  const reply = await app.invoke(cmd);
  return { reply, at: performance.now() };
}

describe('loopback mode under load', () => {
  it('judges an invoke from its head, before any of its body is sent', async () => {
    const origin = `Origin: ${app.origin}`;
    const token = `X-Quillbright-Token: ${app.token}`;
    const cases = [
      { name: 'no token, 1 GiB announced', fields: [origin, 'Content-Length: 1073741824'], status: 403 },
      { name: 'no token, chunked', fields: [origin, 'Transfer-Encoding: chunked'], status: 403 },
      { name: 'token, chunked', fields: [origin, token, 'Transfer-Encoding: chunked'], status: 411 },
      { name: 'token, 32 MiB announced', fields: [origin, token, 'Content-Length: 33554432'], status: 413 },
    ];
    for (const c of cases) {
      const answer = await rawExchange(invokeHead(c.fields));
      assert.ok(answer, `${c.name}: no answer without the body`);
      assert.equal(answer.status, c.status, c.name);
      assert.ok(answer.closed, `${c.name}: the connection is closed after the refusal`);
    }
    assert.equal(await app.invoke('check_admin'), true);
  });

  it('keeps answering the page while slow clients trickle their heads', async () => {
    const slow = await Promise.all(
      Array.from(
        { length: 48 },
        (_, i) =>
          new Promise((resolve) => {
            const socket = connect(app.port, '127.0.0.1', () => {
              socket.write(`GET /slow-${i} HTTP/1.1\r\n`, () => resolve(socket));
            });
            socket.on('error', () => {});
          }),
      ),
    );
    // Every slow connection is in and has begun its head.
    await new Promise((r) => setTimeout(r, 300));
    const trickle = setInterval(() => {
      for (const s of slow) s.write('X-Trickle: 1\r\n');
    }, 500);
    // Bounds a hang (a server whose threads all wait for slow heads), not a
    // measure of speed.
    const within = (promise, what) =>
      Promise.race([
        promise,
        new Promise((_, reject) => setTimeout(() => reject(new Error(`${what}: no answer in 20 s`)), 20000)),
      ]);
    try {
      for (let i = 0; i < 3; i += 1) {
        assert.equal(await within(app.invoke('check_admin'), 'check_admin'), true);
        assert.ok(Array.isArray(await within(app.invoke('get_tweak_categories'), 'get_tweak_categories')));
      }
    } finally {
      clearInterval(trickle);
      for (const s of slow) s.destroy();
    }
  });

  it('answers a cheap read at once while many snapshots are taken', async () => {
    await app.invoke('get_system_info');
    const snapshots = Array.from({ length: 40 }, () => timedInvoke('get_system_info'));
    // Sent once every snapshot call is on its way.
    await new Promise((r) => setTimeout(r, 50));
    const cheap = await timedInvoke('check_admin');
    const taken = await Promise.all(snapshots);
    assert.equal(cheap.reply, true);
    for (const s of taken) assert.equal(typeof s.reply.cpu.name, 'string');
    // A snapshot samples the processor for half a second, so a read that
    // waited for none of them is answered before the first of them.
    const firstSnapshot = Math.min(...taken.map((s) => s.at));
    assert.ok(cheap.at < firstSnapshot, 'the cheap read waited behind the snapshots');
  });

  it('takes bursts of connections without resetting any', async () => {
    for (let burst = 0; burst < 3; burst += 1) {
      const answers = await Promise.all(
        Array.from({ length: 200 }, () =>
          rawExchange(`GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nConnection: close\r\n\r\n`),
        ),
      );
      assert.equal(answers.filter((a) => a?.status === 200).length, 200, `burst ${burst}`);
    }
  });

  it('sends a policy that allows no eval and no foreign framing, and nosniff', async () => {
    const shell = await fetch(`${app.origin}/dashboard`);
    const policy = shell.headers.get('content-security-policy');
    assert.ok(!policy.includes('unsafe-eval'), policy);
    for (const d of ["object-src 'none'", "base-uri 'none'", "form-action 'none'", "frame-ancestors 'none'"]) {
      assert.ok(policy.includes(d), `${d} in ${policy}`);
    }
    assert.equal(shell.headers.get('x-content-type-options'), 'nosniff');
  });
});
