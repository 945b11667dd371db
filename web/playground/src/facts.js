// What the page draws and edits by, asked once of vorlo's JavaScript
// package (its facts()) as the page opens, so that the page keeps no copies
// of the renderer's rules: the notes and their pitches, the rest, each
// instrument's waveform, the sample rate and the largest song file.
import { NoteTable } from './note-names.js';

// `facts`: what the package's facts() gives.
function factsFrom({ sampleRate, songByteLimit, rest, keys, waves }) {
  return {
    sampleRate,
    songByteLimit,
    rest,
    notes: new NoteTable(keys),
    // One period of each instrument's waveform, by instrument name.
    waves: new Map(waves.map(({ instrument, period }) => [instrument, period])),
  };
}

// `vorlo`: the package's module.
export function loadFacts(vorlo) {
  return factsFrom(vorlo.facts());
}
