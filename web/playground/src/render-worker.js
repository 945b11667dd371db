// Renders songs off the page's thread with vorlo's JavaScript package. Each
// render is vorlo's run, as `vorlo -input song.yaml -output .` in a folder of
// its own (the package's run), so its log, its checks and its file name are
// the program's own. The checker's report of the song comes first: it tells
// the song's length and notes, and where its faults lie.
import { datedLog } from './log.js';
import { frameLimit } from './limits.js';
import { songBytes } from './song-bytes.js';

// The package compiles its WebAssembly as it is imported: not awaited here,
// so that the handler below is set at once and no message is lost meanwhile.
const vorlo = import('./vorlo.js');

async function render(song) {
  const { report, run } = await vorlo;
  const { bytes, refusal } = songBytes(song);
  if (refusal) return { unwritable: refusal };
  const checked = report(song);
  if (checked.song?.frames > frameLimit) return { refused: true, checked };

  let ran;
  try {
    ran = run(bytes);
  } catch (error) {
    // Only a fault of the WebAssembly machine itself, or its memory running
    // out, lands here; the run reports a song's own failures.
    return { crashed: String(error), log: '', checked };
  }
  const { status, fileName, wav } = ran;
  const log = datedLog(ran.log);
  if (status !== 0 || !wav) return { status, log, checked };
  return { status, log, checked, fileName, wav };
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
