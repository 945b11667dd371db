// The page's song model without a browser: where the checker's places land
// in the editor's text, which notes are marked, how spans follow edits,
// and the roll's key range.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ChangeSet, Text } from '@codemirror/state';
import { entriesOf, mapSpans, modelFromReport, scalarEnd } from '../src/song-model.js';
import { placeOffsets } from '../src/text-places.js';
import { widenRange } from '../src/piano-roll.js';
import { facts } from './facts.js';

describe('scalarEnd', () => {
  const cases = [
    ['plain value', '    instrument: piano', 16, 21],
    ['key before its colon', '  bmp: 120', 2, 5],
    ['flow entry before a comma', '[c2, ., G, .]', 1, 3],
    ['flow entry before the bracket', '[c2, ., G]', 8, 9],
    ['trailing spaces and a comment', 'name: a b   # c', 6, 9],
    ['single quotes with a doubled quote', "[c2, 'a''b', G]", 5, 11],
    ['double quotes with an escaped quote', '["a\\"b", G]', 1, 7],
  ];
  for (const [name, line, start, end] of cases) {
    test(name, () => assert.equal(scalarEnd(line, start), end));
  }
});

const offsets = (text) => placeOffsets(Text.of(text.split('\n')));

describe('placeOffsets', () => {
  // The checker's columns count characters; the editor's offsets, UTF-16
  // code units.
  const text = 'ab\n🎵x🎹y\n\n\ud800z';
  const cases = [
    ['first character', 1, 1, 0],
    ['line end', 1, 3, 2],
    ['past the line end, clamped', 1, 9, 2],
    ['next line start', 2, 1, 3],
    ['after a pair', 2, 2, 5],
    ['between pairs', 2, 3, 6],
    ['after two pairs', 2, 4, 8],
    ['line end after pairs', 2, 5, 9],
    ['an empty line', 3, 1, 10],
    ['a lone surrogate is one character', 4, 2, 12],
    ['before the first line', 0, 5, 0],
    ['past the last line', 5, 1, text.length],
  ];
  const offsetOf = offsets(text);
  for (const [name, line, column, offset] of cases) {
    test(name, () => assert.equal(offsetOf(line, column), offset));
  }
});

describe('modelFromReport', () => {
  const text = 'name: "🎵 Typo"\nbpm: 120\nlength: 1\ntrackz: 1\ntracks:\n  - name: 🎹\n' +
    '    instrument: sin\n    pattern: [c2, ., G, A4]  # 🎵 [c2]\n';
  const entry = (t, pitch, line, column, length) =>
    ({ text: t, pitch, span: { line, column, endLine: line, endColumn: column + length } });
  const file = {
    file: 'song.yaml',
    diagnostics: [
      { severity: 'warning', line: 4, column: 1, text: 'unknown key "trackz"', suggestion: 'tracks' },
      { severity: 'warning', line: 7, column: null, text: 'instrument "sin"', suggestion: 'sine' },
      { severity: 'warning', line: 8, column: 15, text: 'pattern entry "c2"', suggestion: 'C2' },
      { severity: 'warning', line: 8, column: 22, text: 'pattern entry "G"', suggestion: 'G4' },
      { severity: 'error', line: 3, column: null, text: 'a whole line', suggestion: null },
      { severity: 'note', line: 2, column: 6, text: 'numbers are written without quotes', suggestion: '120' },
    ],
    song: {
      name: '🎵 Typo', tempo: 120, bars: 1, beats: 4, frames: 88200,
      tracks: [{
        name: '🎹', instrument: 'sin', waveform: null, loop: false,
        pattern: [entry('c2', 440, 8, 15, 2), entry('.', null, 8, 19, 1), entry('G', 440, 8, 22, 1),
          entry('A4', 440, 8, 25, 2)],
      }],
    },
  };
  const model = modelFromReport(file, text, offsets(text));
  const at = ({ from, to }) => text.slice(from, to);

  test('each fix covers what its suggestion replaces, a line without one the line; a note is told only', () => {
    assert.deepEqual(model.diagnostics.map((d) => [at(d), d.fix?.text ?? null]),
      [['trackz', 'tracks'], ['sin', 'sine'], ['c2', 'C2'], ['G', 'G4'], ['length: 1', null], ['120', null]]);
  });

  test('entries sit at their text, the unreadable ones are marked, the silent track too', () => {
    const [track] = model.tracks;
    assert.deepEqual(track.entries.map((e) => [at(e), e.fallback]),
      [['c2', true], ['.', false], ['G', true], ['A4', false]]);
    assert.equal(track.silent, true);
    assert.equal(model.secondsPerBeat, 0.5);
  });

  test('spans follow edits: text typed beside an entry stays outside it, a replaced entry holds its new text', () => {
    const moved = modelFromReport(file, text, offsets(text));
    const doc = Text.of(text.split('\n'));
    const [c2, , g] = moved.tracks[0].entries;
    const changes = ChangeSet.of([
      { from: 0, insert: '# first\n' },
      { from: c2.to, insert: ', D4' },
      { from: g.from, to: g.to, insert: 'G#4' },
    ], doc.length);
    mapSpans(entriesOf(moved), changes);
    const edited = changes.apply(doc).toString();
    assert.deepEqual(moved.tracks[0].entries.map((e) => edited.slice(e.from, e.to)), ['c2', '.', 'G#4', 'A4']);

    // A change over the rest and past it, into G#4: both are lost.
    const [, rest, sharp] = moved.tracks[0].entries;
    const over = ChangeSet.of([{ from: rest.from, to: sharp.from + 1, insert: 'x' }], edited.length);
    mapSpans(entriesOf(moved), over);
    assert.deepEqual(moved.tracks[0].entries.map((e) => e.from === null), [false, true, true, false]);
  });
});

describe('widenRange', () => {
  const { notes } = facts;
  const names = (range) => `${notes.keyName(range.low)}-${notes.keyName(range.high)}`;
  const start = widenRange(null, [60, 64, 67, 72], notes);

  test('a new song takes its notes with a key to spare, at least an octave and a half', () => {
    assert.equal(names(start), 'A3-D#5');
    assert.equal(names(widenRange(null, [40, 90], notes)), 'D#2-G6');
  });
  test('notes moving within the range leave it as it was', () => {
    assert.deepEqual(widenRange(start, [62, 65, 69], notes), start);
    assert.deepEqual(widenRange(start, [], notes), start);
  });
  test('a note outside widens that side only, never past the notes a pattern can name', () => {
    assert.equal(names(widenRange(start, [60, 96], notes)), 'A3-C#7');
    assert.equal(names(widenRange(start, [12, 131], notes)), 'C0-B9');
  });
});
