// Hostile local clients against the loopback mode of the real program, next
// to the page's own kept-alive client: what the load test holds to its
// limits and what `make bench` prints. None of the hostile clients has the
// token; they only know the port, as any local process does.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { isMainThread, parentPort, Worker, workerData } from 'node:worker_threads';

// What each kind of hostile client does with its connection, and whether
// it sends a request of which some bytes arrive (and so is owed a status).
export const hostileKinds = {
  // A whole invoke without the token, sent once connected.
  whole: { owedStatus: true },
  // A fetch announcing a body that then trickles in.
  slowBody: { owedStatus: true },
  // A head that trickles in and never ends.
  slowHead: { owedStatus: true },
  // Connects and sends nothing.
  silent: { owedStatus: false },
  // Asks for a large file (`fetches` times at once) and never reads.
  notReading: { owedStatus: false },
};

export function serverMemory(pid) {
  const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) * 1024 : 0;
}

// Processor time the process has used, in seconds (user and system).
export function serverCpuSeconds(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

// The largest file of the built front end (of at most `atMost` bytes), as
// the server names it.
export function largestAsset(root, { atMost = Infinity } = {}) {
  const folder = join(root, 'dist', 'assets');
  let best = null;
  for (const name of readdirSync(folder)) {
    const size = statSync(join(folder, name)).size;
    if (size <= atMost && (!best || size > best.size)) best = { path: `/assets/${name}`, size };
  }
  return best;
}

// Reads HTTP answers, framed by their Content-Length, out of a byte stream.
export class AnswerReader {
  constructor() {
    this.buffer = Buffer.alloc(0);
    this.started = false;
  }

  // The next whole answer, or null while it is still coming.
  feed(chunk) {
    if (chunk) {
      this.started = true;
      this.buffer = Buffer.concat([this.buffer, chunk]);
    }
    const end = this.buffer.indexOf('\r\n\r\n');
    if (end < 0) return null;
    const head = this.buffer.subarray(0, end).toString('latin1');
    const length = Number(/\r\ncontent-length: *(\d+)/i.exec(head)?.[1] ?? 0);
    if (this.buffer.length < end + 4 + length) return null;
    const answer = {
      status: Number(head.slice(9, 12)),
      closes: /\r\nconnection: *close/i.test(head),
      body: this.buffer.subarray(end + 4, end + 4 + length).toString('utf8'),
    };
    this.buffer = this.buffer.subarray(end + 4 + length);
    this.started = this.buffer.length > 0;
    return answer;
  }
}

// The page: one kept-alive connection, one cheap call after another. As a
// browser does, a call whose reused connection the server had closed before
// any of the answer came is sent again once on a new connection.
export class PageClient {
  constructor(app, { limit = 5000 } = {}) {
    this.app = app;
    this.limit = limit;
    this.socket = null;
    this.reused = false;
    const body = JSON.stringify({ cmd: 'check_admin', args: {} });
    this.request = Buffer.from(
      `POST /invoke HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nOrigin: ${app.origin}\r\n` +
        `X-Quillbright-Token: ${app.token}\r\nContent-Type: application/json\r\n` +
        `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`,
    );
  }

  open() {
    const socket = connect(this.app.port, '127.0.0.1');
    socket.setNoDelay(true);
    const state = { reader: new AnswerReader(), waiting: null, ended: false };
    const finish = (result) => {
      const waiting = state.waiting;
      state.waiting = null;
      waiting?.(result);
    };
    socket.on('data', (chunk) => {
      const answer = state.reader.feed(chunk);
      if (answer) finish({ answer });
    });
    const gone = () => {
      state.ended = true;
      finish({ lost: true, partial: state.reader.started });
    };
    socket.on('error', gone);
    socket.on('close', gone);
    this.socket = socket;
    this.state = state;
    this.reused = false;
  }

  drop() {
    this.socket?.destroy();
    this.socket = null;
  }

  exchange() {
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.state.waiting = null;
        resolve({ lost: true, timeout: true });
      }, this.limit);
      this.state.waiting = (result) => {
        clearTimeout(timer);
        resolve(result);
      };
      if (this.state.ended) this.state.waiting({ lost: true, partial: false });
      else this.socket.write(this.request);
    });
  }

  // { ok, ms }: whether the call was answered as the page expects, and how
  // long it took (a second try included).
  async call() {
    const started = performance.now();
    for (let attempt = 0; attempt < 2; attempt += 1) {
      if (!this.socket) this.open();
      const wasReused = this.reused;
      const result = await this.exchange();
      if (result.answer) {
        this.reused = true;
        if (result.answer.closes) this.drop();
        const ok = result.answer.status === 200 && result.answer.body === 'true';
        return { ok, ms: performance.now() - started };
      }
      this.drop();
      if (!wasReused || result.partial || result.timeout) break;
    }
    return { ok: false, ms: performance.now() - started };
  }

  close() {
    this.drop();
  }
}

// Opens `count` hostile connections of one kind. Resolves, once each owed
// a status has one (or `limit` ms have passed), with what they received;
// connections owed nothing are held for `hold` ms.
function hostileWave(app, kind, count, { asset, fetches, limit, hold }) {
  const host = `Host: 127.0.0.1:${app.port}\r\n`;
  const body = JSON.stringify({ cmd: 'check_admin', args: {} });
  const opening = {
    whole:
      `POST /invoke HTTP/1.1\r\n${host}Origin: ${app.origin}\r\nContent-Type: application/json\r\n` +
      `Content-Length: ${body.length}\r\n\r\n${body}`,
    slowBody: `GET / HTTP/1.1\r\n${host}Content-Length: 100000\r\n\r\n`,
    slowHead: `GET / HTTP/1.1\r\n`,
    silent: '',
    notReading: `GET ${asset} HTTP/1.1\r\n${host}\r\n`.repeat(fetches),
  }[kind];
  const trickle = { slowBody: 'x', slowHead: 'X-Trickle: 1\r\n' }[kind];
  const owed = hostileKinds[kind].owedStatus;
  const sockets = [];
  const outcome = { kind, count, sent: 0, answered: 0, statuses: {} };
  let unsettled = owed ? count : 0;
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearInterval(ticker);
      clearTimeout(timer);
      for (const s of sockets) s.destroy();
      resolve(outcome);
    };
    const timer = setTimeout(finish, limit);
    const ticker = trickle
      ? setInterval(() => {
          for (const s of sockets) if (s.sentFirst && !s.destroyed) s.write(trickle);
        }, 200)
      : null;
    for (let i = 0; i < count; i += 1) {
      const socket = connect(app.port, '127.0.0.1');
      sockets.push(socket);
      let settled = false;
      const settle = () => {
        if (settled || !owed) return;
        settled = true;
        unsettled -= 1;
        if (unsettled === 0) setTimeout(finish, 200);
      };
      let head = '';
      socket.on('connect', () => {
        if (kind === 'notReading') socket.pause();
        if (!opening) return;
        socket.write(opening, () => {
          socket.sentFirst = true;
          outcome.sent += 1;
        });
      });
      socket.on('data', (chunk) => {
        if (settled) return;
        head += chunk.toString('latin1');
        if (head.length >= 12) {
          const status = head.slice(9, 12);
          outcome.statuses[status] = (outcome.statuses[status] ?? 0) + 1;
          outcome.answered += 1;
          settle();
        }
      });
      socket.on('error', () => {});
      // Closed with no status: counted as sent but not answered.
      socket.on('close', () => settle());
    }
    if (!owed) setTimeout(finish, hold);
  });
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

// How the page's side calls during a wave, each from a thread of its own
// (as a browser's page is a process of its own), so the thousands of
// hostile sockets handled here do not count in its times:
//   page: one kept-alive connection, a call every few milliseconds;
//   paused: the same, pausing longer than any grace between calls;
//   fresh: a new connection for every call (a reload, a second tab), timed
//     from the connecting to the first answer.
export const pageClients = {
  page: { pause: 5, fresh: false },
  paused: { pause: 1500, fresh: false },
  fresh: { pause: 100, fresh: true },
};

// Resolves once the client is connected and warm; stop() resolves with its
// calls.
async function startPageCalls(app, client) {
  const worker = new Worker(new URL(import.meta.url), {
    workerData: { pageCalls: { port: app.port, origin: app.origin, token: app.token }, client },
  });
  const messages = [];
  let wake = () => {};
  worker.on('message', (m) => {
    messages.push(m);
    wake();
  });
  const next = () =>
    new Promise((resolve, reject) => {
      worker.once('error', reject);
      wake = () => messages.length && resolve(messages.shift());
      wake();
    });
  assert.equal(await next(), 'ready');
  return {
    async stop() {
      worker.postMessage('stop');
      const calls = await next();
      await worker.terminate();
      return calls;
    },
  };
}

if (!isMainThread && workerData?.pageCalls) {
  const { pause: between, fresh } = pageClients[workerData.client];
  const page = new PageClient(workerData.pageCalls, { limit: 30000 });
  let calling = true;
  let woken = () => {};
  parentPort.on('message', () => {
    calling = false;
    woken();
  });
  for (let i = 0; i < 20; i += 1) await page.call();
  if (fresh) page.close();
  parentPort.postMessage('ready');
  const calls = [];
  while (calling) {
    calls.push(await page.call());
    if (fresh) page.close();
    // A pause that ends early when the wave is over.
    await new Promise((resolve) => {
      woken = resolve;
      setTimeout(resolve, between);
    });
  }
  page.close();
  parentPort.postMessage(calls);
}

// Runs one wave of each kind in turn, the page's clients calling
// throughout, and answers the figures: per kind and client of the page the
// calls (answered share, p50 and p99 in ms) and what the hostile clients
// received, plus the server's memory before, at most and after.
export async function runPressure(
  app,
  {
    count = 1000,
    limit = 20000,
    hold = 4000,
    settle = 4000,
    asset,
    fetches = 1,
    kinds = Object.keys(hostileKinds),
    clients = ['page'],
  },
) {
  const memory = { start: serverMemory(app.pid), most: 0, end: 0 };
  const sampler = setInterval(() => {
    memory.most = Math.max(memory.most, serverMemory(app.pid));
  }, 50);
  const waves = [];
  for (const kind of kinds) {
    const pages = {};
    for (const client of clients) pages[client] = await startPageCalls(app, client);
    const wave = await hostileWave(app, kind, count, { asset, fetches, limit, hold });
    const figures = {};
    for (const client of clients) {
      const calls = await pages[client].stop();
      const times = calls.map((c) => c.ms).sort((a, b) => a - b);
      figures[client] = {
        calls: calls.length,
        callsAnswered: calls.filter((c) => c.ok).length,
        p50: percentile(times, 0.5),
        p99: percentile(times, 0.99),
      };
    }
    // The kept-alive page's figures, as before, at the top level.
    waves.push({ ...wave, ...figures[clients[0]], clients: figures });
  }
  // Connections closed by the clients are let go and memory given back
  // (within `settle` ms).
  for (let i = 0; i < settle / 100; i += 1) {
    await pause(100);
    memory.end = serverMemory(app.pid);
    if (memory.end <= memory.start + (8 << 20)) break;
  }
  clearInterval(sampler);
  memory.most = Math.max(memory.most, memory.end);
  return { waves, memory };
}
