// Running a list of assistant calls through quillbright-invoke in one
// process, on Linux or under Wine, and reading the replies back: shared by
// scripts/record-assistant-replies.mjs and scripts/test-windows-assistant.mjs.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// JSON with every character beyond ASCII escaped: the Windows tool reads
// its arguments in the system's code page, which would mangle the rest.
export function asciiJson(value) {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

export function invokeArguments(calls) {
  const args = [];
  for (const call of calls) {
    args.push(call.command);
    if (call.args && Object.keys(call.args).length > 0) args.push(asciiJson(call.args));
  }
  return args;
}

// Runs the calls in one process: { replies, stderr, status }, one reply
// per line of standard output (the Windows runtime ends lines with CR LF).
export function runCalls(program, programArgs, calls, options = {}) {
  const result = spawnSync(program, [...programArgs, ...invokeArguments(calls)], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
    timeout: options.timeout ?? 180000,
    env: options.env ?? process.env,
    cwd: options.cwd,
    maxBuffer: 64 * 1024 * 1024,
  });
  if (result.error) throw result.error;
  const lines = result.stdout.split('\n').map((line) => line.replace(/\r$/, '')).filter((line) => line !== '');
  return { replies: lines.map((line) => JSON.parse(line)), stderr: result.stderr.replace(/\r/g, ''), status: result.status };
}

// On Linux, with a data folder of its own that is removed afterwards.
export function runInvokeOnLinux(tool, calls) {
  const home = mkdtempSync(join(tmpdir(), 'qb-assistant-'));
  try {
    const run = runCalls(tool, [], calls, { env: { ...process.env, XDG_DATA_HOME: home, HOME: home } });
    if (run.status !== 0) throw new Error(`quillbright-invoke failed (${run.status}): ${run.stderr}`);
    return run.replies;
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}
