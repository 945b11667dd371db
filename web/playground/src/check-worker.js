// Checks songs off the page's thread as the user types: one instance of
// vorlo's WebAssembly build, kept between checks, reads each text as vorlo
// would and answers with what the page draws and marks.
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
    answer = { failed: String(error), diagnostics: [], song: null };
  }
  self.postMessage({ id: data.id, song: data.song, answer, milliseconds: performance.now() - started });
};
