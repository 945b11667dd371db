// The package as a user has it: installed from its tarball into the folder
// VORLO_JS_INSTALLED (scripts/test-js makes it), where `import('vorlo')`
// finds it by its name.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { repository } from '../../playground/test/native.js';

export const installed = process.env.VORLO_JS_INSTALLED;
if (!installed) throw new Error('VORLO_JS_INSTALLED names no folder: run scripts/test-js');

// Runs `body` (an async function's text, with `vorlo` the imported package
// and `input` the given value) in a Node of its own in the installed folder;
// resolves to what it returns, through JSON.
export function inInstalled(body, input) {
  const script = `const vorlo = await import('vorlo');
const input = JSON.parse(process.argv[1]);
const result = await (async () => { ${body} })();
process.stdout.write(JSON.stringify(result));`;
  const output = execFileSync(process.execPath, ['--input-type=module', '-e', script, JSON.stringify(input ?? null)],
    { cwd: installed, maxBuffer: 1 << 28 });
  return JSON.parse(output.toString());
}

export const golden = readFileSync(join(repository, 'tests/golden/golden.tsv'), 'utf8')
  .split('\n')
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => line.split('\t'));

// vorlo-check beside the native vorlo: its JSON report's diagnostics of `path`.
export function checkerDiagnostics(nativeVorlo, path) {
  const checker = join(nativeVorlo, '..', 'vorlo-check');
  let output;
  try {
    output = execFileSync(checker, ['-format', 'json', path]);
  } catch (error) {
    output = error.stdout;  // a song with errors ends the checker with status 1
  }
  // The report holds each note within the diagnostic it explains; the list
  // has it next.
  return JSON.parse(output.toString()).files[0].diagnostics
    .flatMap((d) => [d, ...d.notes])
    .map(({ severity, line, column, text, suggestion }) => ({ severity, line, column, text, suggestion }));
}

export const TYPO_SONG = `name: Typo
bpm: 100
length: 1
tracks:
  - name: lead
    instrumnet: sine
    volume: 0.5
    pattern: [C4, E4, H4, G4]
`;
