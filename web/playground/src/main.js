// The playground page: edit a song, render it with vorlo in WebAssembly,
// read the log, hear the WAV and see it.
import { createEditor } from './editor.js';
import { drawPianoRoll, drawWaveform, trackColours } from './draw.js';
import { frameLimit, sampleRate } from './limits.js';
import { logLines } from './log.js';
import { songFromHash, songToHash } from './song-link.js';
import { wavSamples } from './wav.js';

const $ = (id) => document.getElementById(id);
const renderButton = $('render');
const download = $('download');
const player = $('player');
const logView = $('log');
const notice = $('notice');
const status = $('status');
const examplesMenu = $('examples');

const worker = new Worker(new URL('render-worker.js', import.meta.url), { type: 'module' });
let renders = 0;
let wavUrl = null;
let lastSummary = null;
let lastSamples = null;

const editor = createEditor($('editor'), {
  onRender: () => render(),
  onChange: () => keepSongInAddress(),
});

// The address follows the editor a moment after typing stops, and at once
// on a render.
let addressTimer = 0;
function keepSongInAddress(delay = 300) {
  clearTimeout(addressTimer);
  addressTimer = setTimeout(async () => {
    history.replaceState(null, '', await songToHash(editor.text()));
  }, delay);
}

function showNotice(text) {
  notice.textContent = text;
  notice.hidden = !text;
}

function minutes(frames) {
  return (frames / sampleRate / 60).toFixed(1);
}

function showLog(log, failed) {
  logView.replaceChildren();
  const faultLines = [];
  for (const line of logLines(log, failed)) {
    let node;
    if (line.songLine !== null) {
      faultLines.push(line.songLine);
      node = document.createElement('a');
      node.className = 'fault';
      node.dataset.line = String(line.songLine);
      node.title = `Go to line ${line.songLine}`;
      node.addEventListener('click', () => editor.goToLine(line.songLine));
    } else {
      node = document.createElement('span');
      if (line.fatal) node.className = 'fatal';
    }
    node.textContent = line.text;
    logView.append(node, '\n');
  }
  editor.markFaultLines(faultLines);
}

function clearResult() {
  player.hidden = true;
  player.removeAttribute('src');
  download.hidden = true;
  if (wavUrl) URL.revokeObjectURL(wavUrl);
  wavUrl = null;
  lastSummary = null;
  lastSamples = null;
  drawWaveform($('waveform'), new Int16Array(0));
  drawPianoRoll($('piano-roll'), { beats: 0, tracks: [] });
  $('track-legend').replaceChildren();
}

function showPictures() {
  if (lastSamples) drawWaveform($('waveform'), lastSamples);
  if (lastSummary) drawPianoRoll($('piano-roll'), lastSummary);
}

function showLegend(summary) {
  $('track-legend').replaceChildren(
    ...summary.tracks.map((track, t) => {
      const item = document.createElement('li');
      const swatch = document.createElement('span');
      swatch.style.background = trackColours[t % trackColours.length];
      item.append(swatch, `${track.name || `track ${t + 1}`} (${track.instrument || 'no instrument'})`);
      return item;
    }),
  );
}

function showResult(result) {
  clearResult();
  if (result.refused) {
    logView.replaceChildren();
    editor.markFaultLines([]);
    showNotice(
      `This song is ${minutes(result.summary.frames)} minutes long ` +
        `(${result.summary.frames.toLocaleString('en')} frames), more than the browser's memory ` +
        `holds for it: the playground renders at most ${minutes(frameLimit)} minutes ` +
        `(${frameLimit.toLocaleString('en')} frames). Render it with vorlo on the command line.`,
    );
    status.textContent = 'Too long for the browser';
    return;
  }
  if (result.crashed) {
    showLog(result.log, true);
    showNotice(`The render stopped: ${result.crashed}. The song may need more memory than the browser gives this page.`);
    status.textContent = 'Failed';
    return;
  }
  showNotice('');
  showLog(result.log, result.status !== 0);
  if (result.status !== 0 || !result.wav) {
    status.textContent = `Failed (exit status ${result.status})`;
    return;
  }
  const blob = new Blob([result.wav], { type: 'audio/wav' });
  wavUrl = URL.createObjectURL(blob);
  player.src = wavUrl;
  player.hidden = false;
  download.href = wavUrl;
  download.download = result.fileName;
  download.textContent = `Download ${result.fileName}`;
  download.hidden = false;
  lastSamples = wavSamples(result.wav);
  lastSummary = result.summary;
  showPictures();
  showLegend(result.summary);
  status.textContent = `Rendered in ${(result.milliseconds / 1000).toFixed(2)} s`;
}

function render() {
  const id = ++renders;
  renderButton.disabled = true;
  status.textContent = 'Rendering…';
  document.body.dataset.state = 'rendering';
  worker.postMessage({ id, song: editor.text() });
  keepSongInAddress(0);
}

worker.onmessage = ({ data }) => {
  if (data.id !== renders) return;  // an older render, overtaken by a newer one
  renderButton.disabled = false;
  showResult(data);
  document.body.dataset.state = 'done';
};

worker.onerror = (event) => {
  renderButton.disabled = false;
  clearResult();
  showNotice(`The render stopped: ${event.message || 'the worker failed'}. The song may need more memory than the browser gives this page.`);
  status.textContent = 'Failed';
  document.body.dataset.state = 'done';
};

renderButton.addEventListener('click', render);
document.addEventListener('keydown', (event) => {
  // The editor handles the keys itself while it has the focus.
  if ((event.ctrlKey || event.metaKey) && event.key === 'Enter' && !event.defaultPrevented) {
    event.preventDefault();
    render();
  }
});
window.addEventListener('resize', showPictures);

async function start() {
  const examples = await (await fetch('examples.json')).json();
  for (const { file } of examples) examplesMenu.add(new Option(file, file));
  examplesMenu.addEventListener('change', () => {
    const example = examples.find(({ file }) => file === examplesMenu.value);
    if (example) editor.setText(example.text);
  });
  // A link pasted into the address bar of an open page brings its song too.
  window.addEventListener('hashchange', async () => {
    const song = await songFromHash(location.hash);
    if (song !== null && song !== editor.text()) editor.setText(song);
  });
  const shared = await songFromHash(location.hash);
  if (shared !== null) {
    editor.setText(shared);
  } else {
    const first = examples.find(({ file }) => file === 'song.yaml') ?? examples[0];
    if (first) {
      editor.setText(first.text);
      examplesMenu.value = first.file;
    }
  }
  document.body.dataset.state = 'ready';
}

start();
