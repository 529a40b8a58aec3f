// The assistant under Wine, through quillbright-invoke.exe as the program
// starts it: knowledge-mode replies equal the ones recorded from the Linux
// build; the tiny test model beside the program loads and generates; a
// model declaring more memory than the machine has is refused before it is
// read; and where Wine has no icu.dll, a tokenizer that needs the Unicode
// rules is refused with its clear text while the assistant stays in
// knowledge mode. Called by scripts/test-windows with the Wine loader, the
// tool, the Linux tiny-model writer and, when built, the Linux
// quillbright-invoke; WINEPREFIX and the rest come from the environment.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { runCalls, runInvokeOnLinux } from './assistant-replies.mjs';
import { checkTally } from './script-checks.mjs';

const [wine, invokeExe, tinyModelTool, linuxInvoke] = process.argv.slice(2);
const root = resolve(import.meta.dirname, '..');
const stage = resolve(root, 'build/windows/assistant-test');
const fixture = JSON.parse(readFileSync(resolve(root, 'native/tests/data/assistant/knowledge_mode_replies.json'), 'utf8'));
const { check, finish } = checkTally('test-windows-assistant');

function short(value) {
  const text = JSON.stringify(value);
  return text.length > 160 ? `${text.slice(0, 160)}...` : text;
}

// A folder holding a copy of the program, with a "models" folder beside it
// when `writeModel` writes one: the program looks for models in its own
// folder first, as the installed program does.
function stageProgram(name, writeModel) {
  const folder = join(stage, name);
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  copyFileSync(invokeExe, join(folder, 'quillbright-invoke.exe'));
  if (writeModel) writeModel(join(folder, 'models'));
  return join(folder, 'quillbright-invoke.exe');
}

function writeTinyModel(folder, extra = []) {
  const made = spawnSync(tinyModelTool, [folder, ...extra], { encoding: 'utf8', timeout: 120000 });
  if (made.status !== 0) throw new Error(`quillbright-tiny-model failed: ${made.stderr}`);
}

function underWine(program, calls) {
  return runCalls(wine, [program], calls, { timeout: 300000 });
}

function compareWithFixture(replies, where) {
  let mismatches = 0;
  fixture.calls.forEach((call, i) => {
    if (isDeepStrictEqual(replies[i], call.reply)) return;
    mismatches += 1;
    if (mismatches <= 5) {
      console.log(`     ${call.command} ${short(call.args)}\n       recorded ${short(call.reply)}\n       ${where} ${short(replies[i])}`);
    }
  });
  check(replies.length === fixture.calls.length && mismatches === 0,
    `${where}: ${fixture.calls.length} knowledge-mode replies equal the recorded ones (${mismatches} differ, ${replies.length} answered)`);
}

rmSync(stage, { recursive: true, force: true });
mkdirSync(stage, { recursive: true });

// The recording still holds for the Linux build it came from.
if (linuxInvoke && existsSync(linuxInvoke)) {
  compareWithFixture(runInvokeOnLinux(linuxInvoke, fixture.calls), 'Linux');
}

// Knowledge mode: no model anywhere.
{
  const run = underWine(stageProgram('knowledge'), fixture.calls);
  check(run.status === 0, `every knowledge-mode call answered under Wine (${run.stderr.trim().slice(0, 300)})`);
  compareWithFixture(run.replies, 'Wine');
}

const question = 'How do I speed up my PC?';
const knowledgeAnswer = fixture.calls.find((c) => c.command === 'ask_ai' && c.args.question === question && !c.args.context).reply;

// The tiny model beside the program loads and generates.
{
  const program = stageProgram('tiny-model', (models) => writeTinyModel(models));
  const run = underWine(program, [{ command: 'init_ai' }, { command: 'ask_ai', args: { question } }]);
  check(run.status === 0 && run.replies[0] === true, `init_ai loads the tiny model beside the program (${short(run.replies[0])}; ${run.stderr.trim().slice(0, 400)})`);
  const answer = run.replies[1];
  check(typeof answer === 'string' && answer.length > 0 && answer !== knowledgeAnswer,
    `ask_ai answers with generated text, not the knowledge answer (${short(answer)})`);
  check(!/Kesta AI: (failed|inference failed)/.test(run.stderr), 'no load or generation failure on standard error');
}

// A model declaring far more memory than the machine has is refused
// before its weights are read.
{
  const program = stageProgram('hollow-model', (models) => writeTinyModel(models, ['--hollow-gib', '1024']));
  const run = underWine(program, [{ command: 'init_ai' }, { command: 'ask_ai', args: { question } }]);
  check(run.replies[0] === false, `init_ai refuses the 1 TiB model (${short(run.replies[0])})`);
  check(/Kesta AI: failed to load model: the model needs \d+ MiB of memory .* but only \d+ MiB is available/.test(run.stderr),
    `the refusal names the memory it needs and what Windows reports free (${run.stderr.trim().slice(0, 300)})`);
  check(run.replies[1] === knowledgeAnswer, 'the assistant answers from its knowledge mode');
}

// No icu.dll: a tokenizer that needs the Unicode rules is refused clearly.
const systemIcu = join(process.env.WINEPREFIX, 'drive_c/windows/system32/icu.dll');
if (existsSync(systemIcu)) {
  console.log('skip this Wine has an icu.dll; the refusal without one is not shown here');
} else {
  const program = stageProgram('no-icu', (models) => {
    writeTinyModel(models);
    const path = join(models, 'tokenizer.json');
    const tokenizer = JSON.parse(readFileSync(path, 'utf8'));
    tokenizer.normalizer = { type: 'Sequence', normalizers: [{ type: 'NFKC' }, tokenizer.normalizer] };
    writeFileSync(path, JSON.stringify(tokenizer));
  });
  const run = underWine(program, [{ command: 'init_ai' }, { command: 'ask_ai', args: { question } }]);
  check(run.replies[0] === false, `init_ai answers false without icu.dll (${short(run.replies[0])})`);
  check(/Kesta AI: failed to load model: failed to load tokenizer at .*tokenizer\.json: normalizer NFKC needs the Unicode character rules, which this system lacks: .*icu\.dll/.test(run.stderr),
    `the tokenizer's refusal names the component and icu.dll (${run.stderr.trim().slice(0, 400)})`);
  check(run.replies[1] === knowledgeAnswer, 'the assistant stays in knowledge mode');
}

finish();
