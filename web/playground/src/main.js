// The playground page: edit a song, see the checker's word on it as you
// type, render it with vorlo in WebAssembly, read the log, hear the WAV and
// follow it on the piano-roll, the mix and the tones.
import { songAddress } from './address.js';
import { createChecker } from './checker.js';
import { showDiagnosticList } from './diagnostics.js';
import { createEditor } from './editor.js';
import { frameLimit, sampleRate } from './limits.js';
import { logLines } from './log.js';
import { MixView } from './mix-view.js';
import { PianoRoll } from './piano-roll.js';
import { followPlayer } from './playhead.js';
import { setUpHelp, setUpPresentation } from './page-modes.js';
import { beatAt, emptyModel, entriesOf, entryIndexAt, mapSpans, modelFromReport } from './song-model.js';
import { trackColour } from './theme.js';
import { drawTones } from './tone-view.js';
import { wavSamples } from './wav.js';

const $ = (id) => document.getElementById(id);
const renderButton = $('render');
const download = $('download');
const player = $('player');
const logView = $('log');
const faultList = $('faults');
const notice = $('notice');
const status = $('status');
const examplesMenu = $('examples');

const worker = new Worker(new URL('render-worker.js', import.meta.url), { type: 'module' });
let renders = 0;
let wavUrl = null;
// The song as it last loaded, which every view shows, and the checker's
// diagnostics of the text as it is now.
let model = emptyModel;
let diagnostics = [];
// The next model starts the roll's key range afresh: a new song, not an edit.
let newSong = true;
let awaitingRender = [];

const editor = createEditor($('editor'), {
  onRender: () => render(),
  onChange(changes) {
    mapSpans([...entriesOf(model), ...diagnostics], changes);
    document.body.dataset.checking = 'true';
    checker.check(editor.text());
    address.changed();
  },
});
const address = songAddress({
  editor, notice: $('link-notice'), state: $('link-state'), copyButton: $('copy-link'),
  // A link put into the address of the open page brings its song.
  onLinkOpened(song) {
    if (song !== editor.text()) setEditorText(song);
    render();
  },
});

const checker = createChecker(({ song, answer, milliseconds }) => {
  if (song !== editor.text()) return;  // typed on since; that text's check follows
  showModel(modelFromReport(answer, song, editor.placeOffsets()));
  // Whether the views show the text as it is, how many answers have been
  // shown and how long the last check took: what the page's tests and
  // benchmark wait for and report.
  document.body.dataset.checking = 'false';
  document.body.dataset.checked = String(++checks);
  $('checker').dataset.milliseconds = milliseconds.toFixed(1);
});
let checks = 0;

const roll = new PianoRoll($('roll-scroller'), {
  onEdit: editFromRoll,
  onCursor: (text) => { $('roll-cursor').textContent = text; },
});
const mix = new MixView($('mix-scroller'), {
  onZoom: (zoom) => { $('zoom-level').textContent = zoom === 1 ? 'whole song' : `${zoom}×`; },
  onSeek: (seconds) => { player.currentTime = seconds; },
});
$('zoom-in').addEventListener('click', () => mix.setZoom(mix.zoom * 2));
$('zoom-out').addEventListener('click', () => mix.setZoom(mix.zoom / 2));

function showModel(next) {
  // While the text does not load (a line half typed, say), the views keep
  // the song as it last loaded, and the roll edits nothing until it loads.
  const loads = next.ok || newSong || !model.ok;
  if (loads) {
    model = next;
    roll.setModel(model, { newSong });
    newSong = false;
    showLegend();
    showTones();
  }
  roll.setStale(!loads);
  diagnostics = next.diagnostics;
  showDiagnosticList($('diagnostics'), $('checker-count'), diagnostics, {
    onGo: (diagnostic) => editor.goToLine(diagnostic.line, diagnostic.column),
    onFix: applyFix,
  });
  editor.showDiagnostics(diagnostics, applyFix);
}

function applyFix(diagnostic) {
  editor.replace(diagnostic.from, diagnostic.to, diagnostic.fix.text);
}

// A click on the roll changes one pattern entry in place, as one undoable
// edit; the roll shows it at once, and the checker's answer follows.
function editFromRoll({ track, index, text, key }) {
  const chosen = model.tracks[track];
  if (index < 0) {
    status.textContent = `${chosen.name || 'This track'} plays its pattern once; it has no entry at that beat`;
    return;
  }
  const entry = chosen.entries[index];
  if (entry.from === null) {
    status.textContent = 'The checker is reading the song; click again in a moment';
    return;
  }
  editor.replace(entry.from, entry.to, text);
  entry.text = text;
  // Drawn at its key until the checker's answer brings vorlo's own pitch.
  entry.pitch = text === '.' ? null : 440 * 2 ** ((key - 69) / 12);
  entry.fallback = false;
  roll.setModel(model);
}

function setEditorText(text) {
  newSong = true;
  editor.setText(text);
}

function showLegend() {
  const legend = $('track-legend');
  legend.replaceChildren(...model.tracks.map((track, t) => {
    const item = document.createElement('li');
    const label = document.createElement('label');
    const choice = document.createElement('input');
    choice.type = 'radio';
    choice.name = 'roll-track';
    choice.value = String(t);
    choice.checked = t === roll.chosen;
    choice.addEventListener('change', () => roll.chooseTrack(t));
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = trackColour(t);
    const silent = !track.silent ? '' : track.instrument ? `, silent: "${track.instrument}" is no instrument` : ', silent';
    label.append(choice, swatch, `${track.name || `track ${t + 1}`} (${track.instrument || 'no instrument'}${silent})`);
    if (track.silent) item.className = 'silent';
    item.append(label);
    return item;
  }));
}

let toneBeat = 0;
function showTones(beat = toneBeat) {
  toneBeat = Math.max(0, Math.min(beat, model.beats - 1));
  $('tone-beat').max = String(Math.max(1, model.beats));
  if (document.activeElement !== $('tone-beat')) $('tone-beat').value = String(toneBeat + 1);
  drawTones($('tones'), model, toneBeat);
}
$('tone-beat').addEventListener('input', () => {
  const beat = Number($('tone-beat').value) - 1;
  if (Number.isInteger(beat)) showTones(beat);
});

// The playhead: where the player is, on the roll and the mix; the entries
// sounding then, in the editor; their tones.
followPlayer(player, (seconds) => {
  const beat = seconds === null ? -1 : beatAt(model, seconds);
  roll.setPlayhead(beat < 0 ? null : seconds / model.secondsPerBeat);
  mix.setPlayhead(seconds);
  editor.showSounding(beat < 0 ? [] : model.tracks.flatMap((track) => {
    const entry = track.entries[entryIndexAt(track, beat)];
    return entry && entry.pitch !== null && entry.from !== null ? [{ from: entry.from, to: entry.to }] : [];
  }));
  if (beat >= 0 && beat !== toneBeat) showTones(beat);
  document.body.dataset.playheadBeat = String(beat);
});

function showNotice(text) {
  notice.textContent = text;
  notice.hidden = !text;
}

function minutes(frames) {
  return (frames / sampleRate / 60).toFixed(1);
}

function showLog(log, failed) {
  logView.replaceChildren();
  for (const line of logLines(log, failed)) {
    const node = document.createElement('span');
    if (line.fatal) node.className = 'fatal';
    node.textContent = line.text;
    logView.append(node, '\n');
  }
}

// The errors of the checker's report of the rendered song, each leading to
// its line, which the editor marks.
function showFaults(checked) {
  const faults = (checked?.diagnostics ?? []).filter((d) => d.severity === 'error' && d.line !== null);
  faultList.replaceChildren(...faults.map(({ line, text }) => {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.className = 'fault';
    link.dataset.line = String(line);
    link.title = `Go to line ${line}`;
    link.textContent = `line ${line}: ${text}`;
    link.addEventListener('click', () => editor.goToLine(line));
    item.append(link);
    return item;
  }));
  faultList.hidden = faults.length === 0;
  editor.markFaultLines(faults.map(({ line }) => line));
}

function clearResult() {
  player.hidden = true;
  player.removeAttribute('src');
  download.hidden = true;
  if (wavUrl) URL.revokeObjectURL(wavUrl);
  wavUrl = null;
  mix.setSamples(new Int16Array(0));
}

function showPictures() {
  roll.layout();
  mix.setZoom(mix.zoom);
  showTones();
}

function showResult(result) {
  clearResult();
  showFaults(result.checked);
  if (result.refused) {
    logView.replaceChildren();
    const { frames } = result.checked.song;
    showNotice(
      `This song is ${minutes(frames)} minutes long ` +
        `(${frames.toLocaleString('en')} frames), more than the browser's memory ` +
        `holds for it: the playground renders at most ${minutes(frameLimit)} minutes ` +
        `(${frameLimit.toLocaleString('en')} frames). Render it with vorlo on the command line.`,
    );
    status.textContent = 'Too long for the browser';
    return;
  }
  if (result.unwritable) {
    logView.replaceChildren();
    const { line, text } = result.unwritable;
    showNotice(`The song cannot be rendered: on line ${line}, ${text}.`);
    status.textContent = 'Failed';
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
  mix.setSamples(wavSamples(result.wav));
  status.textContent = `Rendered in ${(result.milliseconds / 1000).toFixed(2)} s`;
}

// Resolves when this render, or one that overtook it, is shown.
function render() {
  const id = ++renders;
  renderButton.disabled = true;
  status.textContent = 'Rendering…';
  document.body.dataset.state = 'rendering';
  worker.postMessage({ id, song: editor.text() });
  address.flush();
  return new Promise((resolve) => awaitingRender.push(resolve));
}

function renderShown() {
  document.body.dataset.state = 'done';
  for (const resolve of awaitingRender.splice(0)) resolve();
}

worker.onmessage = ({ data }) => {
  if (data.id !== renders) return;  // an older render, overtaken by a newer one
  renderButton.disabled = false;
  showResult(data);
  renderShown();
};

worker.onerror = (event) => {
  renderButton.disabled = false;
  clearResult();
  showFaults(null);
  showNotice(`The render stopped: ${event.message || 'the worker failed'}. The song may need more memory than the browser gives this page.`);
  status.textContent = 'Failed';
  renderShown();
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
setUpPresentation($('presentation'), showPictures);
setUpHelp($('help-toggle'), $('help'), $('help-close'));

async function start() {
  const examples = await (await fetch('examples.json')).json();
  for (const { file } of examples) examplesMenu.add(new Option(file, file));
  examplesMenu.addEventListener('change', () => {
    const example = examples.find(({ file }) => file === examplesMenu.value);
    if (example) setEditorText(example.text);
  });
  const first = examples.find(({ file }) => file === 'song.yaml') ?? examples[0];
  const { song, fromLink } = await address.start(first?.text ?? '');
  setEditorText(song);
  if (!fromLink && first) examplesMenu.value = first.file;
  // The page opens with its song rendered, a shared one as any other.
  await render();
  document.body.dataset.state = 'ready';
}

start();
