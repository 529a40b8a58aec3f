// Every command's reply, three ways held together: the shape the native
// side declares for it (quillbright-invoke --reply-shapes, the same
// declaration its JSON is written from), the type the command client gives
// it (send<T> in src/api/client.ts), and what the running program answers.
// The recorded replies the unit tests use (tests/unit/support/replies.json)
// are the same calls made on a fresh machine by scripts/record-fixtures.mjs,
// so they are held against the live ones too.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { callArgs, replyCalls } from '../unit/support/reply-calls.mjs';
import { root, startApp } from './harness.mjs';
import { buildDifferences, clientReplyTypes, declaredTypes, differences, normalised, shapeOf } from './reply-types.mjs';

const invokeTool = join(dirname(resolve(root, process.env.QB_BINARY ?? 'build/asan/quillbright')), 'quillbright-invoke');
const nativeShapes = JSON.parse(execFileSync(invokeTool, ['--reply-shapes'], { encoding: 'utf8' }));
const types = declaredTypes();
const clientTypes = clientReplyTypes(readFileSync(join(root, 'src/api/client.ts'), 'utf8'));
const frontShapes = Object.fromEntries([...clientTypes].map(([cmd, type]) => [cmd, shapeOf(type, types)]));
const recorded = JSON.parse(readFileSync(join(root, 'tests/unit/support/replies.json'), 'utf8'));

describe('command replies', () => {
  let app;
  const live = {};
  before(async () => {
    app = await startApp();
    for (const [key, cmd, args] of replyCalls) {
      try {
        live[key] = await app.invoke(cmd, callArgs(args, live));
      } catch (err) {
        throw new Error(`${key}: ${err.message}`);
      }
    }
  });
  after(async () => {
    await app?.stop();
  });

  it('are declared natively as the command client types them, for all 42 commands', () => {
    assert.equal(Object.keys(nativeShapes).length, 42);
    const native = Object.fromEntries(Object.entries(nativeShapes).map(([cmd, s]) => [cmd, normalised(s)]));
    const front = Object.fromEntries(Object.entries(frontShapes).map(([cmd, s]) => [cmd, normalised(s)]));
    assert.deepEqual(front, native);
  });

  it('answer each call with exactly the declared keys and kinds', () => {
    assert.deepEqual(new Set(replyCalls.map(([, cmd]) => cmd)), new Set(Object.keys(nativeShapes)), 'calls reach every command');
    const found = replyCalls.flatMap(([key, cmd]) => differences(live[key], nativeShapes[cmd], key));
    assert.deepEqual(found, []);
  });

  it('match the recorded replies the unit tests use', () => {
    assert.deepEqual(Object.keys(recorded).sort(), replyCalls.map(([key]) => key).sort(), 'a reply per call');
    const found = replyCalls.flatMap(([key, cmd]) => [
      ...differences(recorded[key], nativeShapes[cmd], `recorded ${key}`),
      ...buildDifferences(recorded[key], live[key], key),
    ]);
    assert.deepEqual(found, [], 'run scripts/record-fixtures.mjs again');
  });

  it('tell every drift apart', () => {
    const sample = declaredTypes([
      { name: 'a.ts', text: 'interface Inner { a: number;\n b: string | null; c?: unknown }' },
      { name: 'a.ts', text: "export type Level = 'low' | 'high';\ntype Rows = Record<string, Inner[]>;" },
      { name: 'b.ts', text: 'export interface Inner { other: string }\ninterface Props { onPick: (v: string) => void }' },
    ]);
    assert.deepEqual(shapeOf('Level[] | null', sample, 'a.ts'), { nullable: { list: 'string' } });
    assert.deepEqual(shapeOf('{ [id: string]: number | Level[] | undefined } & { levels?: Level[] }', sample, 'a.ts'), {
      map: { union: ['number', { list: 'string' }] },
    });
    const rows = shapeOf('Rows', sample, 'a.ts');
    assert.deepEqual(rows, {
      map: {
        list: {
          record: [
            { key: 'a', shape: 'number' },
            { key: 'b', shape: { nullable: 'string' } },
            { key: 'c', shape: 'unknown', omittable: true },
          ],
        },
      },
    });
    const good = { t: [{ a: 1, b: null }] };
    const cases = [
      [good, []],
      [{ t: [{ a: 1, b: 'x', c: [2] }] }, []],
      [{ t: [{ a: 1, b: null, d: 3 }] }, ['r.t[0].d: sent but not declared']],
      [{ t: [{ a: 1 }] }, ['r.t[0].b: declared but not sent']],
      [{ t: [{ a: '1', b: null }] }, ['r.t[0].a: string, declared number']],
      [{ t: [] }, []],
      [{ t: {} }, ['r.t: not a list']],
    ];
    for (const [value, found] of cases) assert.deepEqual(differences(value, rows, 'r'), found, JSON.stringify(value));
    const either = { union: [{ list: 'number' }, 'string'] };
    assert.deepEqual(differences('x', either, 'u'), []);
    assert.deepEqual(differences(true, either, 'u'), ['u: none of the declared alternatives (u: not a list; u: boolean, declared string)']);

    assert.deepEqual(buildDifferences({ a: 1, b: null, l: [{ x: 1 }] }, { a: 2, b: 'now', l: [{ x: 5 }, { x: 6 }] }, 'k'), []);
    assert.deepEqual(buildDifferences({ a: 1 }, { a: 1, n: 2 }, 'k'), ['k: recorded keys a, now a, n']);
    assert.deepEqual(buildDifferences({ l: [] }, { l: [1] }, 'k'), []);
    assert.deepEqual(buildDifferences({ l: [{ x: 1 }] }, { l: [{ y: 1 }] }, 'k'), ['k.l[0]: recorded keys x, now y']);
    assert.deepEqual(buildDifferences({ a: '1' }, { a: 1 }, 'k'), ['k.a: recorded string, now number']);
  });
});
