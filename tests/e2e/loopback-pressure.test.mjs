// The loopback mode of the real program against local clients that try to
// starve the page or grow the server: more connections than it serves at
// once, bodies and heads that trickle, answers nobody reads, too few
// descriptors, and a load of a thousand connections of each kind.
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { root, startApp } from './harness.mjs';
import {
  AnswerReader,
  PageClient,
  largestAsset,
  runPressure,
  serverCpuSeconds,
  serverMemory,
} from './loopback-pressure.mjs';

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const MiB = 1 << 20;

// The optimised program (make test builds it beside the sanitizer build).
const optimisedProgram = resolve(root, process.env.QB_OPTIMISED_BINARY ?? 'build/release/quillbright');

// Freed memory goes back to the system soon enough to be seen, as without
// the sanitizer, instead of waiting in its large quarantine.
const measurableMemory = {
  ASAN_OPTIONS: 'detect_leaks=0:quarantine_size_mb=1:allocator_release_to_os_interval_ms=100',
};

function invokeText(app, cmd, args = {}) {
  const body = JSON.stringify({ cmd, args });
  return (
    `POST /invoke HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nOrigin: ${app.origin}\r\n` +
    `X-Quillbright-Token: ${app.token}\r\nContent-Type: application/json\r\n` +
    `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`
  );
}

// Opens `count` connections, each resolving with its socket once connected.
function openMany(app, count) {
  return Promise.all(
    Array.from(
      { length: count },
      () =>
        new Promise((resolve) => {
          const socket = connect(app.port, '127.0.0.1', () => resolve(socket));
          socket.on('error', () => resolve(socket));
        }),
    ),
  );
}

// Collects the answers a socket receives. `answers(n)` resolves with the
// first n, or with fewer once the connection ends or `limit` ms pass (the
// bound on a hang, not a measure of speed).
function collect(socket) {
  const reader = new AnswerReader();
  const got = [];
  let ended = false;
  let wake = () => {};
  socket.on('data', (chunk) => {
    for (let a = reader.feed(chunk); a; a = reader.feed()) got.push(a);
    wake();
  });
  const end = () => {
    ended = true;
    wake();
  };
  socket.on('close', end);
  socket.on('error', end);
  return {
    answers(n, limit = 20000) {
      return new Promise((resolve) => {
        const timer = setTimeout(() => resolve(got.slice()), limit);
        wake = () => {
          if (got.length >= n || ended) {
            clearTimeout(timer);
            resolve(got.slice(0, n));
          }
        };
        wake();
      });
    },
  };
}

// Sends `text` on each of `sockets`, already connected, and resolves with
// each first answer (undefined for none). A connection the server closed
// before it had sent anything (it may make room from one that has not
// spoken for a while, and a client that is slow to send can be taken for
// one) has its request sent again once on a new connection, as a browser
// does.
async function sendOnEach(app, sockets, text) {
  const answers = sockets.map((s) => collect(s).answers(1));
  for (const s of sockets) s.write(text);
  const got = await Promise.all(
    answers.map(async (pending) => {
      const [first] = await pending;
      if (first) return first;
      const [again] = await openMany(app, 1);
      const retried = collect(again).answers(1);
      again.write(text);
      const [answer] = await retried;
      again.destroy();
      return answer;
    }),
  );
  for (const s of sockets) s.destroy();
  return got;
}

describe('loopback mode with more clients than it serves at once', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
  });

  it('lets connections beyond its table wait, then answers each', async () => {
    // Every connection is made before any sends.
    const got = await sendOnEach(app, await openMany(app, 400), invokeText(app, 'check_admin'));
    const lost = got.filter((a) => !a).length;
    assert.equal(lost, 0, `${lost} of 400 requests got no answer`);
    for (const a of got) {
      assert.equal(a.status, 200);
      assert.equal(a.body, 'true');
    }
  });

  it('refuses a fetch with a body from its head and keeps the page served meanwhile', async () => {
    const page = new PageClient(app);
    assert.ok((await page.call()).ok);
    // Only the head: the body would trickle in after it.
    const head = `GET / HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nContent-Length: 100000\r\n\r\n`;
    const answers = sendOnEach(app, await openMany(app, 400), head);
    const calls = [];
    for (let i = 0; i < 50; i += 1) calls.push(await page.call());
    const got = await answers;
    page.close();
    assert.deepEqual(
      [...new Set(got.map((a) => a?.status ?? 'none'))],
      [400],
      'every fetch announcing a body is refused with 400',
    );
    assert.equal(calls.filter((c) => c.ok).length, calls.length, "the page's calls failed");
  });

  it('reads a refused large body, so its sender gets the refusal', async () => {
    const socket = connect(app.port, '127.0.0.1');
    const answers = collect(socket).answers(1);
    const head = invokeText(app, 'check_admin').split('\r\n\r\n')[0].replace(/Content-Length: \d+/, '');
    const body = Buffer.alloc(10 * MiB, 'x');
    const written = new Promise((resolve) => {
      socket.write(`${head}Content-Length: ${body.length}\r\n\r\n`);
      socket.write(body, (error) => resolve(error ?? null));
    });
    const [answer] = await answers;
    assert.equal(await written, null, 'the connection was reset before the body was sent');
    assert.equal(answer?.status, 413);
    socket.destroy();
  });

  it('answers every invoke sent before the client closed its sending side', async () => {
    const socket = connect(app.port, '127.0.0.1');
    const answers = collect(socket).answers(3);
    socket.end(invokeText(app, 'check_admin') + invokeText(app, 'get_tweak_categories') + invokeText(app, 'check_admin'));
    const got = await answers;
    assert.equal(got.length, 3, 'an invoke sent before the half-close was left unanswered');
    assert.equal(got[0].body, 'true');
    assert.ok(Array.isArray(JSON.parse(got[1].body)));
    assert.equal(got[2].body, 'true');
    socket.destroy();
  });

  it('echoes no more of a bad DNS address than of any other text', async () => {
    const address = '1'.repeat(1_000_000);
    const reply = await app.post(JSON.stringify({ cmd: 'change_dns', args: { primary: address } }));
    assert.equal(reply.outcome, 'error');
    assert.equal(reply.text, `Invalid DNS server address: "${'1'.repeat(256)}"...`);
  });
});

// Keeps `count` connections that never send a byte open, opening a new
// one for each the server closes, as a local process bent on filling the
// table would: the table stays full and others keep waiting beyond it.
function idleFlood(app, count) {
  let stopped = false;
  const open = new Set();
  const openOne = () => {
    if (stopped) return;
    const socket = connect(app.port, '127.0.0.1');
    open.add(socket);
    socket.on('error', () => {});
    socket.on('close', () => {
      open.delete(socket);
      // Not at once: a loop of refused connections would only spin.
      setTimeout(openOne, 10);
    });
  };
  for (let i = 0; i < count; i += 1) openOne();
  return {
    stop() {
      stopped = true;
      for (const s of open) s.destroy();
    },
  };
}

// The page pauses between its calls for longer than a connection that has
// spoken may idle before making room, while the table stays full and
// hundreds wait beyond it: its connection is kept, so no call of it waits
// in the listen queue behind the flood; with 64 descriptors too, where the
// table is a few dozen places.
describe("the page's connection under a lasting flood of idle connections", () => {
  for (const { name, nofile } of [
    { name: 'with the usual descriptors' },
    { name: 'with 64 descriptors', nofile: 64 },
  ]) {
    it(`is kept while the page pauses between calls, ${name}`, async () => {
      const app = await startApp({ nofile });
      const flood = idleFlood(app, 400);
      try {
        // The hang bound, not a measure of speed: without its place, a call
        // waits out the flood.
        const page = new PageClient(app, { limit: 20000 });
        assert.ok((await page.call()).ok);
        const connection = page.socket;
        for (let i = 0; i < 3; i += 1) {
          await pause(1500);
          const call = await page.call();
          assert.ok(call.ok, `call ${i} after a pause was not answered`);
          assert.equal(page.socket, connection, `the server closed the page's connection before call ${i}`);
        }
        page.close();
      } finally {
        flood.stop();
        await app.stop();
      }
    });
  }
});

describe('loopback mode with few descriptors', () => {
  let app;
  before(async () => {
    app = await startApp({ nofile: 96 });
  });
  after(async () => {
    await app?.stop();
  });

  it('neither spins nor stops serving when accepting runs out of descriptors', async () => {
    // Each has begun its head: one that has sent nothing would be held back
    // by the system and never take a descriptor of the server's.
    const idle = await openMany(app, 300);
    for (const s of idle) s.write('GET / HTTP/1.1\r\n');
    await pause(500);
    // A loop polling a listener it cannot accept from would use a whole
    // core; one that waits for a free slot uses next to nothing.
    const cpuBefore = serverCpuSeconds(app.pid);
    await pause(2000);
    const busy = serverCpuSeconds(app.pid) - cpuBefore;
    const page = new PageClient(app, { limit: 20000 });
    const call = await page.call();
    page.close();
    for (const s of idle) s.destroy();
    assert.ok(busy < 1, `the server used ${busy.toFixed(2)} s of processor time in 2 s while out of descriptors`);
    assert.ok(call.ok, 'an invoke waiting behind the connections was not answered');
  });
});

describe('loopback mode under a thousand hostile connections of each kind', () => {
  let app;
  before(async () => {
    // Memory is measured on the optimised program: the sanitizer's
    // allocator keeps much of what a churn of megabyte answers frees, which
    // would hide what the server itself holds.
    app = await startApp({ env: measurableMemory, program: optimisedProgram });
  });
  after(async () => {
    await app?.stop();
  });

  it('bounds the memory held for answers nobody reads, and gives it back', async () => {
    const asset = largestAsset(root);
    const start = serverMemory(app.pid);
    // Three fetches each, sent at once and never read: the system buffers
    // about two of the answers, the third stays with the server.
    const sockets = await openMany(app, 48);
    const fetches = `GET ${asset.path} HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\n\r\n`.repeat(3);
    for (const s of sockets) {
      s.pause();
      s.write(fetches);
    }
    let most = 0;
    const sampler = setInterval(() => {
      most = Math.max(most, serverMemory(app.pid));
    }, 50);
    // Every answer asked for has been prepared once the server is idle.
    let cpu = serverCpuSeconds(app.pid);
    for (let i = 0; i < 300; i += 1) {
      await pause(500);
      const now = serverCpuSeconds(app.pid);
      if (now - cpu < 0.05) break;
      cpu = now;
    }
    clearInterval(sampler);
    for (const s of sockets) s.destroy();
    let end = Infinity;
    for (let i = 0; i < 100 && end > start + 10 * MiB; i += 1) {
      await pause(100);
      end = serverMemory(app.pid);
    }
    const mb = (n) => (n / MiB).toFixed(1);
    console.log(`# memory ${mb(start)} MB, at most ${mb(most)}, after ${mb(end)}`);
    // The clients ask for about 260 MB they never read. The server keeps at
    // most 32 MiB of unsent answers and 4 MiB waiting for its thread, each
    // answer in memory of its own that goes back when it is freed; the
    // allocator's heaps, once they kept them, reached 300 MB on a busy
    // machine and kept most of it. `make bench` prints the figures.
    assert.ok(most - start < 64 * MiB, `grew from ${mb(start)} to ${mb(most)} MB`);
    assert.ok(end <= start + 10 * MiB, `kept ${mb(end)} MB after starting at ${mb(start)} MB`);
  });

  it("keeps the page's calls answered and every request answered or refused", async () => {
    // The clients that do not read ask for a file of a few hundred kB: each
    // fetch costs the sanitizer build a large share of a second to prepare,
    // and a thousand of the largest would keep it busy for minutes (the
    // benchmark asks for the largest, of the optimised build).
    const asset = largestAsset(root, { atMost: 512 * 1024 }).path;
    // Fetches already asked for are still prepared, slowly in this build,
    // before their memory can go back.
    const { waves, memory } = await runPressure(app, { count: 1000, asset, settle: 30000 });
    const mb = (n) => (n / MiB).toFixed(1);
    for (const w of waves) {
      console.log(
        `# ${w.kind}: page ${w.callsAnswered}/${w.calls} answered, p99 ${w.p99.toFixed(1)} ms;` +
          ` hostile ${w.answered}/${w.sent} answered ${JSON.stringify(w.statuses)}`,
      );
      assert.ok(w.calls > 0, w.kind);
      assert.ok(w.callsAnswered >= 0.99 * w.calls, `${w.kind}: page ${w.callsAnswered}/${w.calls} answered`);
      if (w.kind === 'whole' || w.kind === 'slowBody' || w.kind === 'slowHead') {
        assert.equal(w.answered, w.sent, `${w.kind}: a request whose bytes arrived got no status`);
      }
    }
    console.log(`# memory ${mb(memory.start)} MB, at most ${mb(memory.most)}, after ${mb(memory.end)}`);
    assert.ok(memory.most - memory.start < 64 * MiB, `grew from ${mb(memory.start)} to ${mb(memory.most)} MB`);
    assert.ok(memory.end <= memory.start + 10 * MiB, `kept ${mb(memory.end)} MB after ${mb(memory.start)} MB`);
  });
});
