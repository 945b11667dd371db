// The page's song model without a browser: where the checker's places land
// in the editor's text, which notes are marked, how spans follow edits,
// and the roll's key range.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ChangeSet, Text } from '@codemirror/state';
import { entriesOf, mapSpans, modelFromReport } from '../src/song-model.js';
import { placeOffsets } from '../src/text-places.js';
import { widenRange } from '../src/piano-roll.js';
import { facts } from './facts.js';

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
  const span = (line, column, length) => ({ line, column, endLine: line, endColumn: column + length });
  const entry = (t, pitch, readable, line, column, length) => ({ text: t, pitch, readable, span: span(line, column, length) });
  const diagnostic = (severity, line, column, place, text, fix = null, notes = []) =>
    ({ severity, line, column, span: place, text, suggestion: fix?.text ?? null, fix, notes });
  const file = {
    file: 'song.yaml',
    diagnostics: [
      diagnostic('warning', 4, 1, span(4, 1, 6), 'unknown key "trackz"', { span: span(4, 1, 6), text: 'tracks' }),
      // The fix replaces the instrument's name alone.
      diagnostic('warning', 7, 5, span(7, 5, 15), 'instrument "sin"', { span: span(7, 17, 3), text: 'sine' }),
      diagnostic('warning', 8, 15, span(8, 15, 2), 'pattern entry "c2"', { span: span(8, 15, 2), text: 'C2' }),
      diagnostic('warning', 8, 22, span(8, 22, 1), 'pattern entry "G"', { span: span(8, 22, 1), text: 'G4' }),
      diagnostic('error', 3, null, null, 'a whole line'),
      diagnostic('error', 2, 6, span(2, 6, 3), 'a quoted number', null,
        [diagnostic('note', 2, 6, span(2, 6, 3), 'numbers are written without quotes', { span: span(2, 6, 3), text: '120' })]),
    ],
    song: {
      name: '🎵 Typo', tempo: 120, bars: 1, beats: 4, frames: 88200,
      tracks: [{
        name: '🎹', instrument: 'sin', waveform: null, loop: false,
        pattern: [entry('c2', 440, false, 8, 15, 2), entry('.', null, true, 8, 19, 1), entry('G', 440, false, 8, 22, 1),
          entry('A4', 440, true, 8, 25, 2)],
      }],
    },
  };
  const model = modelFromReport(file, text, offsets(text));
  const at = ({ from, to }) => text.slice(from, to);

  test('each diagnostic and fix over its span, a place without one its line; a note follows what it explains, told only', () => {
    assert.deepEqual(model.diagnostics.map((d) => [d.severity, at(d), d.fix && at(d.fix), d.fix?.text ?? null]), [
      ['warning', 'trackz', 'trackz', 'tracks'], ['warning', 'instrument: sin', 'sin', 'sine'], ['warning', 'c2', 'c2', 'C2'],
      ['warning', 'G', 'G', 'G4'], ['error', 'length: 1', null, null], ['error', '120', null, null], ['note', '120', null, null],
    ]);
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
