// The installed package under Node: vorlo's bytes for every golden song,
// the checker's diagnostics, and a bad song's fault as vorlo logs it.
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { nativeVorlo, repository, runVorlo, steadyLog } from '../../playground/test/native.js';
import { TYPO_SONG, checkerDiagnostics, golden, inInstalled } from './installed.mjs';

const songs = golden.map(([song]) => ({ song, text: readFileSync(join(repository, song), 'utf8') }));

test('every golden song renders to its golden bytes and to vorlo\'s file', () => {
  const rendered = inInstalled(`
    const { createHash } = await import('node:crypto');
    const hash = (bytes) => createHash('sha256').update(bytes).digest('hex');
    return input.map(({ text }) => {
      const r = vorlo.render(text);
      const wav = r.wav();
      return { wav: hash(wav), samples: hash(new Uint8Array(r.samples.buffer, r.samples.byteOffset, r.samples.byteLength)),
               tail: hash(wav.subarray(44)), frames: r.frames, length: r.samples.length, rate: r.rate,
               isInt16: r.samples instanceof Int16Array, log: r.log, fileName: r.fileName };
    });`, songs);
  songs.forEach(({ song }, i) => {
    const native = runVorlo(nativeVorlo, [], join(repository, song));
    const expected = Object.fromEntries(golden)[song];
    assert.equal(rendered[i].wav, expected, song);
    assert.equal(native.wav.sha, expected, song);
    assert.equal(rendered[i].fileName, native.wav.name, song);
    assert.equal(rendered[i].samples, rendered[i].tail, song);
    assert.ok(rendered[i].isInt16);
    assert.equal(rendered[i].length, 2 * rendered[i].frames);
    assert.equal(rendered[i].rate, 44100);
    // The library's log entries are vorlo's, in vorlo's order.
    assert.ok(rendered[i].log.length > 0, song);
    const nativeEntries = native.log.split('\n').map((line) => line.replace(/^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2} /, ''));
    assert.deepEqual(nativeEntries.filter((entry) => rendered[i].log.includes(entry)), rendered[i].log, song);
  });
});

test('check gives vorlo-check\'s diagnostics', () => {
  const dir = mkdtempSync(join(tmpdir(), 'vorlo-js-check-'));
  writeFileSync(join(dir, 'song.yaml'), TYPO_SONG);
  const expected = checkerDiagnostics(nativeVorlo, join(dir, 'song.yaml'));
  assert.ok(expected.some((d) => d.suggestion === 'instrument'));
  assert.deepEqual(inInstalled('return vorlo.check(input);', TYPO_SONG), expected);
});

// vorlo-check's JSON document of song.yaml in `dir`, run there so that the
// file is named as the package names it.
function checkerReport(dir) {
  const checker = join(nativeVorlo, '..', 'vorlo-check');
  const run = spawnSync(checker, ['-format', 'json', 'song.yaml'], { cwd: dir });
  return JSON.parse(run.stdout.toString());
}

test('report is vorlo-check\'s whole report of the song', () => {
  const songs = {
    typo: TYPO_SONG,
    'a load fault with a note': 'name: Bad\nbpm: fast\nlength: 1\ntracks: []\n',
    'a name to make safe': `${TYPO_SONG.replace('name: Typo', 'name: "Ünï/cødé: ½?"')}`,
  };
  for (const [what, text] of Object.entries(songs)) {
    const dir = mkdtempSync(join(tmpdir(), 'vorlo-js-report-'));
    writeFileSync(join(dir, 'song.yaml'), text);
    assert.deepEqual(inInstalled('return vorlo.report(input);', text), checkerReport(dir).files[0], what);
  }
});

test('facts hold the pitches the renderer plays and its waveforms', () => {
  const { facts, pitches } = inInstalled(`
    const facts = vorlo.facts();
    const song = 'name: Keys\\nbpm: 120\\nlength: 1\\ntracks:\\n  - name: t\\n    instrument: sine\\n' +
      '    pattern: [' + facts.keys.map((key) => key.name).join(', ') + ']\\n';
    return { facts, pitches: vorlo.report(song).song.tracks[0].pattern.map((entry) => entry.pitch) };`);
  assert.equal(facts.sampleRate, 44100);
  assert.equal(facts.rest, '.');
  assert.ok(facts.keys.some(({ name, pitch }) => name === 'A4' && pitch === 440));
  assert.deepEqual(facts.keys.map(({ pitch }) => pitch), pitches);
  assert.deepEqual(facts.waves.map(({ instrument }) => instrument), ['sine', 'square', 'saw', 'triangle']);
  // A sine's period starts at 0 and peaks a quarter of the way in.
  const sine = facts.waves[0].period;
  assert.equal(sine[0], 0);
  assert.ok(Math.abs(sine[sine.length / 4] - 1) < 1e-9);
});

test('run is vorlo\'s run: its status, its whole log and its file', () => {
  const songs = {
    'a song that renders': readFileSync(join(repository, 'examples/hello.yaml'), 'utf8'),
    'a name to make safe': TYPO_SONG.replace('name: Typo', 'name: "Ünï/cødé: ½?"'),
    'two load faults': 'name: Bad\nbpm: fast\nlength: long\ntracks: []\n',
    'a pan the renderer refuses': 'name: Bad\nbpm: 120\nlength: 1\ntracks:\n  - {instrument: sine, pan: 2, pattern: [C4]}\n',
  };
  const ran = inInstalled(`
    const { createHash } = await import('node:crypto');
    return input.map((text) => {
      const { status, log, fileName, wav } = vorlo.run(text);
      return { status, log, fileName, sha: wav && createHash('sha256').update(wav).digest('hex') };
    });`, Object.values(songs));
  Object.entries(songs).forEach(([what, text], i) => {
    const dir = mkdtempSync(join(tmpdir(), 'vorlo-js-run-'));
    writeFileSync(join(dir, 'song.yaml'), text);
    const native = spawnSync(nativeVorlo, ['-input', 'song.yaml', '-output', '.'], { cwd: dir });
    assert.equal(ran[i].status, native.status, what);
    // The program's entries, their date and elapsed time aside.
    const dated = ran[i].log.map((entry) => `2000/01/01 00:00:00 ${entry}\n`).join('');
    assert.equal(steadyLog(dated), steadyLog(native.stderr.toString()), what);
    const written = readdirSync(dir).filter((name) => name.endsWith('.wav'));
    const file = written.length === 1 ? [written[0], createHash('sha256').update(readFileSync(join(dir, written[0]))).digest('hex')] : [null, null];
    assert.deepEqual([ran[i].fileName, ran[i].sha], file, what);
  });
});

const badSongs = {
  'two load faults': 'name: Bad\nbpm: fast\nlength: long\ntracks: []\n',
  'a tempo the renderer refuses': 'name: Bad\nbpm: 0\nlength: 1\ntracks: []\n',
};

for (const [what, text] of Object.entries(badSongs)) {
  test(`${what}: a SongError with vorlo's entry and the diagnostics`, () => {
    const dir = mkdtempSync(join(tmpdir(), 'vorlo-js-bad-'));
    writeFileSync(join(dir, 'song.yaml'), text);
    const { status, log } = runVorlo(nativeVorlo, [], join(dir, 'song.yaml'));
    assert.equal(status, 1);
    const entry = log.slice(log.search(/Failed to (load song|generate audio): /)).trimEnd();
    const thrown = inInstalled(`
      try { vorlo.render(input); return null; }
      catch (error) { return { isSongError: error instanceof vorlo.SongError, isError: error instanceof Error,
                               message: error.message, diagnostics: error.diagnostics }; }`, text);
    assert.deepEqual(thrown, {
      isSongError: true, isError: true, message: entry,
      diagnostics: checkerDiagnostics(nativeVorlo, join(dir, 'song.yaml')),
    });
  });
}
