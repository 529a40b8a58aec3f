// The real program's start-up looks for the assistant's model in a "models"
// folder next to its own file: a copy of the program in a scratch folder
// with a model beside it loads that model, and refuses at once one that
// could never fit in memory, or something that is not a file at all.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, realpathSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir, totalmem } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, describe, it } from 'node:test';

const root = resolve(import.meta.dirname, '../..');
const binary = resolve(root, process.env.QB_BINARY ?? 'build/asan/quillbright');
const tinyModelTool = join(dirname(binary), 'quillbright-tiny-model');

const scratchFolders = [];
after(() => {
  for (const folder of scratchFolders) rmSync(folder, { recursive: true, force: true });
});

// A copy of the program in a fresh folder (a hard link when the file system
// allows one: the running program sees it as its own file either way).
function programCopy() {
  // The program names its folder with links resolved.
  const scratch = realpathSync(mkdtempSync(join(tmpdir(), 'qb-model-folder-')));
  scratchFolders.push(scratch);
  const folder = join(scratch, 'program');
  mkdirSync(folder);
  const program = join(folder, 'quillbright');
  try {
    linkSync(binary, program);
  } catch {
    copyFileSync(binary, program);
    chmodSync(program, 0o755);
  }
  return { scratch, folder, program };
}

// Starts the program in loopback mode; resolves once it serves.
function serve(program, dataHome) {
  const child = spawn(program, ['--serve', '--port', '0'], {
    cwd: dataHome,
    env: { ...process.env, XDG_DATA_HOME: dataHome, ASAN_OPTIONS: 'detect_leaks=0' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const output = { out: '', err: '' };
  child.stdout.on('data', (chunk) => (output.out += chunk));
  child.stderr.on('data', (chunk) => (output.err += chunk));
  const exited = new Promise((done) => child.on('exit', (code, signal) => done({ code, signal })));
  const url = new Promise((done, fail) => {
    child.stdout.on('data', () => {
      const match = /serving at (http:\/\/127\.0\.0\.1:\d+)\/\?token=([0-9a-f]{64})/.exec(output.out);
      if (match) done({ origin: match[1], token: match[2] });
    });
    child.on('exit', (code) => fail(new Error(`the program ended (${code}) before serving:\n${output.out}\n${output.err}`)));
  });
  return { child, output, exited, url };
}

async function invoke({ origin, token }, cmd, args = {}) {
  const res = await fetch(`${origin}/invoke`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Quillbright-Token': token, Origin: origin },
    body: JSON.stringify({ cmd, args }),
  });
  return { outcome: res.headers.get('X-Quillbright-Outcome'), text: await res.text() };
}

async function stop(server) {
  server.child.kill('SIGTERM');
  const { code, signal } = await server.exited;
  assert.equal(signal, null, server.output.err);
  assert.equal(code, 0, server.output.err);
}

async function waitFor(test, what, output) {
  for (let i = 0; i < 600 && !test(); ++i) await new Promise((done) => setTimeout(done, 100));
  assert.ok(test(), `${what} never came:\n${output.out}\n${output.err}`);
}

describe('the models folder beside the program', () => {
  it('loads the model found next to a copy of the program', async () => {
    const { scratch, folder, program } = programCopy();
    execFileSync(tinyModelTool, [join(folder, 'models')]);
    const dataHome = join(scratch, 'data');
    mkdirSync(dataHome);
    const server = serve(program, dataHome);
    try {
      const address = await server.url;
      assert.deepEqual(await invoke(address, 'init_ai'), { outcome: 'ok', text: 'true' });
      const modelPath = join(folder, 'models', 'kesta-ai-model.gguf');
      await waitFor(() => server.output.out.includes('Kesta AI initialized successfully'), 'the start-up load', server.output);
      assert.ok(server.output.out.includes(`Kesta AI: model loaded from ${modelPath}\n`), server.output.out);
      // Found beside the program, so the data folder was never searched.
      assert.equal(existsSync(join(dataHome, 'com.quillbright.desktop', 'models')), false);
    } finally {
      await stop(server);
    }
  });

  // Opening a pipe for reading waits for a writer, and a device reads without
  // end: either in a model's place is refused at once, by name.
  for (const [what, name, make] of [
    ['a pipe', 'kesta-ai-model.gguf', (path) => execFileSync('mkfifo', [path])],
    ['a link to an endless device', 'model.gguf', (path) => symlinkSync('/dev/zero', path)],
  ]) {
    it(`refuses ${what} named like a model and goes on in knowledge mode`, async () => {
      const { scratch, folder, program } = programCopy();
      mkdirSync(join(folder, 'models'));
      const modelPath = join(folder, 'models', name);
      make(modelPath);
      const dataHome = join(scratch, 'data');
      mkdirSync(dataHome);
      const server = serve(program, dataHome);
      try {
        const address = await server.url;
        assert.deepEqual(await invoke(address, 'init_ai'), { outcome: 'ok', text: 'false' });
        assert.ok(
          server.output.err.includes(`Kesta AI: failed to load model: ${modelPath} is not a regular file\n`),
          server.output.err,
        );
        const answer = await invoke(address, 'ask_ai', { question: 'How do I free disk space?' });
        assert.equal(answer.outcome, 'ok');
      } finally {
        await stop(server);
      }
    });
  }

  it('refuses a model larger than memory before reading it', async () => {
    const { scratch, folder, program } = programCopy();
    // Four times this machine's memory, declared in a sparse file.
    const gib = Math.max(64, Math.ceil((4 * totalmem()) / 2 ** 30));
    execFileSync(tinyModelTool, [join(folder, 'models'), '--hollow-gib', String(gib)]);
    const dataHome = join(scratch, 'data');
    mkdirSync(dataHome);
    const server = serve(program, dataHome);
    try {
      const address = await server.url;
      assert.deepEqual(await invoke(address, 'init_ai'), { outcome: 'ok', text: 'false' });
      assert.match(
        server.output.err,
        /Kesta AI: failed to load model: the model needs \d+ MiB of memory for its weights and attention cache, but only \d+ MiB is available\n/,
      );
      // The assistant still answers, from its knowledge mode.
      const answer = await invoke(address, 'ask_ai', { question: 'How do I free disk space?' });
      assert.equal(answer.outcome, 'ok');
      assert.ok(JSON.parse(answer.text).length > 0);
    } finally {
      await stop(server);
    }
  });
});
