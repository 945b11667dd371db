// What the page draws and edits by, asked of vorlo's JavaScript package so
// that the page keeps no copies of the renderer's rules: once as the page
// opens (its facts()), the notes and their pitches, the rest, each
// instrument's waveform, the sample rate and the largest song file; at each
// look, which pattern entry is heard at a beat.
import { NoteTable } from './note-names.js';

// `facts`: what the package's facts() gives; `vorlo`: the package's module.
function factsFrom({ sampleRate, songByteLimit, rest, keys, waves }, vorlo) {
  return {
    sampleRate,
    songByteLimit,
    rest,
    notes: new NoteTable(keys),
    // One period of each instrument's waveform, by instrument name.
    waves: new Map(waves.map(({ instrument, period }) => [instrument, period])),
    // The index of the entry of `track` (its entries and loop) heard at
    // `beat`, or -1 where the track rests.
    entryAt: (track, beat) => vorlo.entryAt(track.entries.length, track.loop, beat),
    // How many of the track's first entries are heard in `beats` beats.
    soundingEntries: (track, beats) => vorlo.soundingEntries(track.entries.length, beats),
  };
}

// `vorlo`: the package's module.
export function loadFacts(vorlo) {
  return factsFrom(vorlo.facts(), vorlo);
}
