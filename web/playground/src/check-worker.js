// Checks songs off the page's thread as the user types, with vorlo's
// JavaScript package: the checker's report (the diagnostics and the song as
// vorlo renders it).
import { songBytes } from './song-bytes.js';

// The package compiles its WebAssembly as it is imported: not awaited here,
// so that the handler below is set at once and no message is lost meanwhile.
const vorlo = import('./vorlo.js');

// An error of the page's own, as the checker's report gives one.
const stopping = ({ line, column, text }) => ({ severity: 'error', line, column, span: null, text, suggestion: null, fix: null, notes: [] });

async function check(song) {
  const { refusal } = songBytes(song);
  if (refusal) {
    const { line, column, text } = refusal;
    return { diagnostics: [stopping({ line, column, text })], song: null };
  }
  try {
    return (await vorlo).report(song);
  } catch (error) {
    return { diagnostics: [stopping({ line: null, column: null, text: `the check stopped: ${error}` })], song: null };
  }
}

self.onmessage = async ({ data }) => {
  const started = performance.now();
  const answer = await check(data.song);
  self.postMessage({ song: data.song, answer, milliseconds: performance.now() - started });
};
