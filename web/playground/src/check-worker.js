// Checks songs off the page's thread as the user types: one instance of
// vorlo's WebAssembly build, kept between checks, answers with the
// checker's report (the diagnostics and the song as vorlo renders it).
import createVorlo from './vorlo-web.js';
import { songBytes } from './song-bytes.js';

let program = null;

async function instance() {
  program ??= await createVorlo({ print: () => {}, printErr: () => {} });
  return program;
}

// An error of the page's own, as the checker's report gives one.
const stopping = ({ line, column, text }) => ({ severity: 'error', line, column, span: null, text, suggestion: null, fix: null, notes: [] });

async function check(song) {
  const { bytes, refusal } = songBytes(song);
  if (refusal) {
    const { line, column, text } = refusal;
    return { diagnostics: [stopping({ line, column, text })], song: null };
  }
  try {
    const vorlo = await instance();
    vorlo.FS.writeFile('song.yaml', bytes);
    return JSON.parse(vorlo.ccall('vorlo_check_json', 'string', ['string'], ['song.yaml'])).files[0];
  } catch (error) {
    // A check the machine could not finish starts a fresh instance next time.
    program = null;
    return { diagnostics: [stopping({ line: null, column: null, text: `the check stopped: ${error}` })], song: null };
  }
}

self.onmessage = async ({ data }) => {
  const started = performance.now();
  const answer = await check(data.song);
  self.postMessage({ song: data.song, answer, milliseconds: performance.now() - started });
};
