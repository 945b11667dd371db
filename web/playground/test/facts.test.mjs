// What the page knows of notes, rests and waveforms, as the renderer tells
// it: every note a pattern can name at vorlo's pitch, found again from that
// pitch, and one period of each waveform.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { facts } from './facts.js';

const { notes, waves } = facts;

test('keys are numbered as on a MIDI keyboard, named as vorlo reads them, at its pitches', () => {
  assert.deepEqual([notes.lowestKey, notes.middleC, notes.highestKey], [12, 60, 131]);
  const cases = [[12, 'C0', 16.35], [60, 'C4', 261.6], [61, 'C#4', 277.12], [69, 'A4', 440], [70, 'A#4', 466.24],
    [131, 'B9', 15805.44]];
  for (const [key, name, pitch] of cases) {
    assert.deepEqual([notes.keyName(key), notes.pitchOf(key), notes.isBlackKey(key)], [name, pitch, name.includes('#')]);
  }
});

test('every key is found again from its pitch, and a pitch a little off from the nearest', () => {
  for (let key = notes.lowestKey; key <= notes.highestKey; ++key) {
    assert.equal(notes.keyOfPitch(notes.pitchOf(key)), key, notes.keyName(key));
    assert.equal(notes.keyOfPitch(notes.pitchOf(key) * 1.02), key, `${notes.keyName(key)} a little sharp`);
    assert.equal(notes.keyOfPitch(notes.pitchOf(key) / 1.02), key, `${notes.keyName(key)} a little flat`);
  }
});

test('one period of each waveform, as the renderer makes it', () => {
  assert.equal(facts.rest, '.');
  assert.deepEqual([...waves.keys()], ['sine', 'square', 'saw', 'triangle']);
  // At a quarter and three quarters of the period.
  const at = (wave, phase) => waves.get(wave)[waves.get(wave).length * phase];
  assert.deepEqual(['sine', 'square', 'saw', 'triangle'].map((wave) => [at(wave, 0.25), at(wave, 0.75)].map((v) => v.toFixed(3))),
    [['1.000', '-1.000'], ['1.000', '-1.000'], ['0.500', '-0.500'], ['0.000', '0.000']]);
});

test('the entry heard at each beat: a loop starts over, a pattern played once falls silent', () => {
  const track = (count, loop) => ({ entries: Array(count).fill({}), loop });
  const cases = [[track(3, true), [0, 1, 2, 0, 1]], [track(3, false), [0, 1, 2, -1, -1]], [track(0, true), [-1, -1, -1, -1, -1]]];
  for (const [pattern, heard] of cases) {
    assert.deepEqual([0, 1, 2, 3, 4].map((beat) => facts.entryAt(pattern, beat)), heard, JSON.stringify(pattern.loop));
  }
  assert.equal(facts.entryAt(track(3, true), -1), -1);
  assert.deepEqual([[5, 3], [2, 3], [0, 3], [5, 0]].map(([count, beats]) => facts.soundingEntries(track(count, true), beats)), [3, 2, 0, 0]);
});
