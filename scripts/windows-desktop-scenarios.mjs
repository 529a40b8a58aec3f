// The fake WebView2 engine's scenarios, read from their one list
// (native/tests/support/win32/fake_webview2/scenarios.json).
//
//   node scripts/windows-desktop-scenarios.mjs RUNS [FLAG]
// prints the names of the scenarios run that way ("fake" or "no-runtime"),
// only those with FLAG set when it is given, one a line;
//   node scripts/windows-desktop-scenarios.mjs --field NAME FIELD
// prints one field of a scenario, or nothing when it has none.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const listPath = fileURLToPath(new URL('../native/tests/support/win32/fake_webview2/scenarios.json', import.meta.url));

export const scenarios = JSON.parse(readFileSync(listPath, 'utf8')).scenarios;

export function scenarioNamed(name) {
  return scenarios.find((s) => s.name === name);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const [runs, flag, field] = process.argv.slice(2);
  if (runs === '--field') {
    const found = scenarioNamed(flag);
    if (!found) {
      console.error(`windows-desktop-scenarios: no scenario "${flag}"`);
      process.exit(1);
    }
    if (found[field] !== undefined) console.log(found[field]);
    process.exit(0);
  }
  if (!runs) {
    console.error('usage: node windows-desktop-scenarios.mjs RUNS [FLAG]');
    process.exit(2);
  }
  for (const s of scenarios) if (s.runs === runs && (!flag || s[flag])) console.log(s.name);
}
