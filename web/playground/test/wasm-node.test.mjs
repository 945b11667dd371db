// The WebAssembly build under Node against the native program: the same
// WAV bytes and the same log, song by song, for the examples and for the
// fuzz corpus, which holds every kind of load fault.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { nativeVorlo, repository, runVorlo, steadyLog } from './native.js';

const wasmVorlo = join(repository, process.env.VORLO_WASM_BUILD ?? 'build/wasm', 'vorlo-node.js');
const songs = ['examples', 'fuzz/corpus'].flatMap((dir) =>
  readdirSync(join(repository, dir))
    .filter((name) => name.endsWith('.yaml'))
    .map((name) => join(repository, dir, name)));

for (const song of songs) {
  test(`${song.slice(repository.length + 1)}: same WAV and log as the native build`, () => {
    const native = runVorlo(nativeVorlo, [], song);
    const wasm = runVorlo(process.execPath, [wasmVorlo], song);
    assert.equal(wasm.status, native.status);
    assert.equal(steadyLog(wasm.log), steadyLog(native.log));
    assert.deepEqual(wasm.wav, native.wav);
  });
}

// The golden table holds for the WebAssembly build too.
const golden = readFileSync(join(repository, 'tests/golden/golden.tsv'), 'utf8')
  .split('\n')
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => line.split('\t'));

for (const [song, expected] of golden) {
  test(`golden: ${song}`, () => {
    const wasm = runVorlo(process.execPath, [wasmVorlo], join(repository, song));
    assert.equal(wasm.status, 0, wasm.log);
    assert.equal(wasm.wav.sha, expected);
  });
}
