// Checks songs off the page's thread as the user types: one instance of
// vorlo's WebAssembly build, kept between checks, answers with the
// checker's report (the diagnostics and the song as vorlo renders it).
import createVorlo from './vorlo-web.js';

let program = null;

async function instance() {
  program ??= await createVorlo({ print: () => {}, printErr: () => {} });
  return program;
}

self.onmessage = async ({ data }) => {
  const started = performance.now();
  let answer;
  try {
    const vorlo = await instance();
    vorlo.FS.writeFile('song.yaml', data.song);
    [answer] = JSON.parse(vorlo.ccall('vorlo_check_json', 'string', ['string'], ['song.yaml'])).files;
  } catch (error) {
    // A check the machine could not finish starts a fresh instance next time.
    program = null;
    answer = { diagnostics: [{ severity: 'error', line: null, column: null, text: `the check stopped: ${error}`, suggestion: null }], song: null };
  }
  self.postMessage({ id: data.id, song: data.song, answer, milliseconds: performance.now() - started });
};
