// What the page draws and edits by, asked once of vorlo's WebAssembly build
// (web/page_facts.cpp) as the page opens, so that the page keeps no copies
// of the renderer's rules: the notes and their pitches, the rest, each
// instrument's waveform, the sample rate and the largest song file.
import { NoteTable } from './note-names.js';

// `facts`: the JSON of vorlo_page_facts.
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

// `createVorlo` makes an instance of the WebAssembly build; `options` go to it.
export async function loadFacts(createVorlo, options = {}) {
  const program = await createVorlo({ print: () => {}, printErr: () => {}, ...options });
  return factsFrom(JSON.parse(program.ccall('vorlo_page_facts', 'string', [], [])));
}
