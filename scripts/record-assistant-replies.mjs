#!/usr/bin/env node
// Records the assistant's knowledge-mode replies on Linux for the Windows
// run to compare against (scripts/test-windows-assistant.mjs): runs
// quillbright-invoke once, on a fresh data folder with no model anywhere,
// with the calls below, and writes each call with its reply into
// native/tests/data/assistant/knowledge_mode_replies.json. Run it again
// after a knowledge text, rule or proposal changes:
//
//   node scripts/record-assistant-replies.mjs [path/to/quillbright-invoke]
import { existsSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { runInvokeOnLinux } from './assistant-replies.mjs';

const root = resolve(import.meta.dirname, '..');
const candidates = [process.argv[2], 'build/release/quillbright-invoke', 'build/asan/quillbright-invoke'].filter(Boolean);
const tool = candidates.map((c) => resolve(root, c)).find((c) => existsSync(c));
if (!tool) {
  console.error('record-assistant-replies: build quillbright-invoke first (make build)');
  process.exit(1);
}

const gpu = { gpu: 'NVIDIA GeForce RTX 3060', ram: 16, cpu: 'AMD Ryzen 5 5600X' };
const questions = [
  'hello',
  'How do I speed up my PC?',
  'my games stutter, how can I get more FPS',
  'clean temp files and free disk space',
  'disable telemetry and tracking',
  'what does game mode do?',
  'set the power plan to high performance',
  'change my DNS to something faster',
  'thank you!!',
  '',
  '   ',
  '\u00C9CRAN LENT ? OPTIMISER LE R\u00C9SEAU',
  '\u0423\u0421\u041A\u041E\u0420\u0418\u0422\u042C \u041A\u041E\u041C\u041F\u042C\u042E\u0422\u0415\u0420',
  '\u0130STANBUL \u039F\u03A3 network latency',
  '<script>alert(1)</script> "quotes" \\ back\\slash',
  'ping '.repeat(400),
];
const calls = [{ command: 'init_ai', args: {} }];
for (const question of questions) {
  calls.push({ command: 'ask_ai', args: { question } });
  calls.push({ command: 'analyze_ai_intent', args: { question } });
}
for (const question of ['my games lag', 'which driver should I update?']) {
  calls.push({ command: 'ask_ai', args: { question, context: gpu } });
  calls.push({ command: 'analyze_ai_intent', args: { question, context: gpu } });
}

const replies = runInvokeOnLinux(tool, calls);
const recorded = calls.map((call, i) => ({ ...call, reply: replies[i] }));
if (recorded[0].reply !== false) {
  console.error('record-assistant-replies: init_ai found a model; the recording must be made in knowledge mode');
  process.exit(1);
}
const out = resolve(root, 'native/tests/data/assistant/knowledge_mode_replies.json');
writeFileSync(out, `${JSON.stringify({ calls: recorded }, null, 2)}\n`);
console.log(`record-assistant-replies: ${recorded.length} replies written to ${out}`);
