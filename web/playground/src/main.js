// The playground page: edit a song, see the checker's word on it as you
// type, hear it rendered by vorlo in WebAssembly as it changes, read the
// log and follow the sound on the piano-roll, the mix and the tones. This
// file only wires the parts together.
import { songAddress } from './address.js';
import { createChecker } from './checker.js';
import { createEditor } from './editor.js';
import { loadFacts } from './facts.js';
import { MixView } from './mix-view.js';
import { PianoRoll } from './piano-roll.js';
import { followPlayer } from './playhead.js';
import { setUpHelp, setUpPresentation } from './page-modes.js';
import { createRenderer } from './renderer.js';
import { setUpShortcuts } from './shortcuts.js';
import { modelFromReport } from './song-model.js';
import { SongViews } from './song-views.js';
import { followSound } from './sound-follower.js';
import { SoundView } from './sound-view.js';
import * as vorlo from './vorlo.js';

const $ = (id) => document.getElementById(id);
const facts = loadFacts(vorlo);

const editor = createEditor($('editor'), {
  onRender: () => sound.render(),
  onChange(changes) {
    views.followEdit(changes);
    document.body.dataset.checking = 'true';
    checker.check(editor.text());
    address.changed();
    sound.changed(editor.text());
    // The menu names an example only while the editor holds it as written.
    const picked = $('examples').selectedOptions[0];
    if (picked?.value && picked.dataset.text !== editor.text()) $('examples').value = '';
  },
});

const roll = new PianoRoll($('roll-scroller'), {
  notes: facts.notes,
  rest: facts.rest,
  entryAt: facts.entryAt,
  soundingEntries: facts.soundingEntries,
  onEdit: (edit) => views.editFromRoll(edit),
  onCursor: (text) => { $('roll-cursor').textContent = text; },
});
const mix = new MixView($('mix-scroller'), {
  sampleRate: facts.sampleRate,
  onZoom: (zoom) => { $('zoom-level').textContent = zoom === 1 ? 'whole song' : `${zoom}×`; },
  onSeek: (seconds) => { $('player').currentTime = seconds; },
});
$('zoom-in').addEventListener('click', () => mix.setZoom(mix.zoom * 2));
$('zoom-out').addEventListener('click', () => mix.setZoom(mix.zoom / 2));

const views = new SongViews({
  editor, roll, mix, facts,
  elements: {
    legend: $('track-legend'), toneBeatInput: $('tone-beat'), tones: $('tones'),
    diagnosticList: $('diagnostics'), count: $('checker-count'), status: $('status'),
  },
});

const address = songAddress({
  editor, notice: $('link-notice'), state: $('link-state'), copyButton: $('copy-link'),
  songByteLimit: facts.songByteLimit,
  // A link put into the address of the open page brings its song.
  onLinkOpened(song) {
    if (song !== editor.text()) setSong(song);
    sound.render();
  },
});

const checker = createChecker(({ song, answer, milliseconds }) => {
  if (song !== editor.text()) return;  // typed on since; that text's check follows
  const model = modelFromReport(answer, song, editor.placeOffsets());
  views.show(model);
  // Whether the views show the text as it is, how many answers have been
  // shown and how long the last check took: what the page's tests and
  // benchmark wait for and report.
  document.body.dataset.checking = 'false';
  document.body.dataset.checked = String(Number(document.body.dataset.checked ?? 0) + 1);
  $('checker').dataset.milliseconds = milliseconds.toFixed(1);
  sound.checked(song, model);
});

const soundView = new SoundView({
  elements: {
    player: $('player'), download: $('download'), log: $('log'), faults: $('faults'),
    notice: $('notice'), status: $('status'),
  },
  editor, mix,
  sampleRate: facts.sampleRate,
  onFollow: () => roll.draw(),
});
const sound = followSound({
  renderer: createRenderer({ onResult: (result) => sound.shown(result), onFailure: (why) => sound.failed(why) }),
  sound: soundView, editor, address, sampleRate: facts.sampleRate,
});

followPlayer($('player'), (seconds) => views.showPlayhead(seconds));

function setSong(text) {
  views.startSong();
  editor.setText(text);
}

$('render').addEventListener('click', () => sound.render());
setUpShortcuts({ editor, render: () => sound.render() });
window.addEventListener('resize', () => views.layout());
setUpPresentation($('presentation'), () => views.layout());
setUpHelp($('help-toggle'), $('help'), $('help-close'), facts.waves);

async function start() {
  const examplesMenu = $('examples');
  const examples = await (await fetch('examples.json')).json();
  for (const { file, text } of examples) {
    const option = new Option(file, file);
    option.dataset.text = text;
    examplesMenu.add(option);
  }
  examplesMenu.addEventListener('change', () => {
    const example = examples.find(({ file }) => file === examplesMenu.value);
    if (example) setSong(example.text);
  });
  const first = examples.find(({ file }) => file === 'song.yaml') ?? examples[0];
  const { song, fromLink } = await address.start(first?.text ?? '');
  setSong(song);
  if (!fromLink && first) examplesMenu.value = first.file;
  // The page opens with its song rendered, a shared one as any other.
  await sound.render();
  document.body.dataset.state = 'ready';
}

start();
