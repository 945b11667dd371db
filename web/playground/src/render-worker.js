// Renders songs off the page's thread with vorlo compiled to WebAssembly.
// Each render runs the command-line program afresh, as `vorlo -input
// song.yaml -output .` in an empty memory file system, so its log, its
// checks and its file name are the program's own, and its memory is given
// back when the render ends. The checker's report of the song comes first:
// it tells the song's length and notes, and where its faults lie.
import createVorlo from './vorlo-web.js';
import { frameLimit } from './limits.js';
import { songBytes } from './song-bytes.js';

const compiled = fetch(new URL('vorlo-web.wasm', import.meta.url))
  .then((response) => {
    if (!response.ok) throw new Error(`vorlo-web.wasm: ${response.status} ${response.statusText}`);
    return response.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes));

async function newProgram(stderrBytes) {
  const module = await compiled;
  return createVorlo({
    stderr: (byte) => stderrBytes.push(byte),
    print: () => {},
    printErr: () => {},
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
  });
}

async function render(song) {
  const { bytes, refusal } = songBytes(song);
  if (refusal) return { unwritable: refusal };
  const stderrBytes = [];
  const program = await newProgram(stderrBytes);
  program.FS.writeFile('song.yaml', bytes);
  const [checked] = JSON.parse(program.ccall('vorlo_check_json', 'string', ['string'], ['song.yaml'])).files;
  if (checked.song?.frames > frameLimit) return { refused: true, checked };

  let status;
  try {
    status = program.callMain(['-input', 'song.yaml', '-output', '.']);
  } catch (error) {
    // Only a fault of the WebAssembly machine itself lands here; the program
    // reports its own failures, running out of memory among them.
    return { crashed: String(error), log: new TextDecoder().decode(new Uint8Array(stderrBytes)), checked };
  }
  const log = new TextDecoder().decode(new Uint8Array(stderrBytes));
  const written = program.FS.readdir('/').filter((name) => name.endsWith('.wav'));
  if (status !== 0 || written.length !== 1) return { status, log, checked };
  const wav = program.FS.readFile(written[0]);
  return { status, log, checked, fileName: written[0], wav };
}

self.onmessage = async ({ data }) => {
  const started = performance.now();
  let result;
  try {
    result = await render(data.song);
  } catch (error) {
    result = { crashed: String(error), log: '' };
  }
  result.song = data.song;
  result.milliseconds = performance.now() - started;
  self.postMessage(result, result.wav ? [result.wav.buffer] : []);
};
