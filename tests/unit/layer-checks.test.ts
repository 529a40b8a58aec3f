// The two layering checks against every spelling of an include or import
// that the compiler or the bundler accepts: a scratch tree holds one file
// per spelling that breaks the rule, and the real checker must name each;
// another holds the spellings that keep it.
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

const root = resolve(import.meta.dirname, '../..');
let scratch: string;

beforeEach(() => {
  scratch = mkdtempSync(join(tmpdir(), 'qb-layer-checks-'));
});
afterEach(() => rmSync(scratch, { recursive: true, force: true }));

function write(path: string, text: string) {
  const full = join(scratch, path);
  mkdirSync(dirname(full), { recursive: true });
  writeFileSync(full, text);
}

function check(script: string, tree: string): Promise<{ status: number; output: string }> {
  return new Promise((done) => {
    execFile('node', [join(root, 'scripts', script), join(scratch, tree)], (error, stdout, stderr) => {
      done({ status: error ? Number(error.code) : 0, output: stdout + stderr });
    });
  });
}

describe('the native include check', () => {
  beforeEach(() => {
    write('src/commands/dispatcher.h', '#pragma once\n');
    write('src/util/json_text.h', '#pragma once\n');
  });

  // The window hosts never see the commands, however the include is spelt.
  const spellings = [
    ['quoted from the include root', 'shell/host.cpp', '#include "commands/dispatcher.h"\n'],
    ['in angle brackets', 'shell/host.cpp', '#include <commands/dispatcher.h>\n'],
    ['relative to the file', 'shell/host.cpp', '#include "../commands/dispatcher.h"\n'],
    ['from a nested folder', 'shell/webkit/host.cpp', '#include "../../commands/dispatcher.h"\n'],
    ['through a detour', 'shell/host.cpp', '#include "./../shell/../commands/dispatcher.h"\n'],
    ['with backslashes', 'shell/host.cpp', '#include "..\\commands\\dispatcher.h"\n'],
    ['with spaces after the hash', 'shell/host.cpp', '  #  include   <commands/dispatcher.h>\n'],
    ['with no space before the name', 'shell/host.cpp', '#include"commands/dispatcher.h"\n'],
    ['after a comment', 'shell/host.cpp', '/* first */ #include "commands/dispatcher.h"\n'],
    ['across a line continuation', 'shell/host.cpp', '#include \\\n  "commands/dispatcher.h"\n'],
  ];

  it('refuses every spelling of a forbidden include', async () => {
    const files = spellings.map(([, file], i) => file.replace('.cpp', `_${i}.cpp`));
    spellings.forEach(([, , text], i) => write(`src/${files[i]}`, text));
    const { status, output } = await check('check-native-includes.mjs', 'src');
    expect(status).toBe(1);
    for (const [i, file] of files.entries()) {
      expect(output, spellings[i][0]).toContain(`${file} includes commands/dispatcher.h (shell -> commands is not allowed)`);
    }
  });

  it('refuses <iostream> in any room and any spelling', async () => {
    write('src/util/a.cpp', '#include <iostream>\n');
    write('src/main.cpp', '#  include "iostream"\n');
    const { status, output } = await check('check-native-includes.mjs', 'src');
    expect(status).toBe(1);
    expect(output).toContain('util/a.cpp includes <iostream>');
    expect(output).toContain('main.cpp includes <iostream>');
  });

  it('reports an include it cannot resolve', async () => {
    write('src/shell/host.cpp', '#define HEADER "commands/dispatcher.h"\n#include HEADER\n');
    const { status, output } = await check('check-native-includes.mjs', 'src');
    expect(status).toBe(1);
    expect(output).toContain('shell/host.cpp includes HEADER');
  });

  it('passes allowed includes, system headers and includes in comments', async () => {
    write(
      'src/shell/host.cpp',
      [
        '#include <string>',
        '#include <WebView2.h>',
        '#include "util/json_text.h"',
        '#include "../util/json_text.h"',
        '// #include "commands/dispatcher.h"',
        '/*',
        '#include "commands/dispatcher.h"',
        '*/',
        'const char* text = "#include \\"commands/dispatcher.h\\"";',
        '',
      ].join('\n'),
    );
    const { status, output } = await check('check-native-includes.mjs', 'src');
    expect(output).toContain('check-layers: ok');
    expect(status).toBe(0);
  });
});

describe('the front-end import check', () => {
  beforeEach(() => {
    write('src/api/client.ts', 'export const api = {};\n');
    write('src/store/ui.ts', 'export const ui = {};\n');
    write('src/lib/format.ts', 'export const size = 1;\n');
  });

  // A page never sends commands itself, however the import is spelt.
  const spellings = [
    ['single quotes', "import { api } from '../api/client';\n"],
    ['double quotes', 'import { api } from "../api/client";\n'],
    ['a template literal', 'import { api } from `../api/client`;\n'],
    ['the TypeScript ending', 'import { api } from "../api/client.ts";\n'],
    ['a .js ending', "import { api } from '../api/client.js';\n"],
    ['a detour', "import { api } from './../pages/../api/client';\n"],
    ['the project-absolute form', 'import { api } from "/src/api/client";\n'],
    ['a type import', 'import type { api } from "../api/client";\n'],
    ['a re-export', 'export { api } from "../api/client";\n'],
    ['a side-effect import', 'import "../api/client";\n'],
    ['a dynamic import', 'const m = await import("../api/client");\n'],
    ['a dynamic template import', 'const m = await import(`../api/client`);\n'],
    ['lines apart', 'import {\n  api,\n} from\n  "../api/client";\n'],
  ];

  it('refuses a page importing the client, however spelt', async () => {
    spellings.forEach(([, text], i) => write(`src/pages/Page${i}.tsx`, text));
    const { status, output } = await check('check-front-imports.mjs', 'src');
    expect(status).toBe(1);
    for (const [i, [what]] of spellings.entries()) {
      expect(output, what).toContain(`pages/Page${i}.tsx imports api/client.ts (a page takes its reads and writes from a feature)`);
    }
  });

  it('refuses a room reaching up, in double quotes', async () => {
    write('src/lib/bridge.ts', 'import { ui } from "../store/ui";\n');
    const { status, output } = await check('check-front-imports.mjs', 'src');
    expect(status).toBe(1);
    expect(output).toContain('lib/bridge.ts imports store/ui.ts (lib -> store is not allowed)');
  });

  it('passes allowed imports, packages and imports in comments', async () => {
    write(
      'src/pages/Page.tsx',
      [
        'import { useState } from "react";',
        'import { size } from "../lib/format";',
        'import { ui } from `../store/ui`;',
        '// import { api } from "../api/client";',
        '/* import { api } from "../api/client"; */',
        '',
      ].join('\n'),
    );
    const { status, output } = await check('check-front-imports.mjs', 'src');
    expect(output).toContain('check-front-imports: ok');
    expect(status).toBe(0);
  });
});
