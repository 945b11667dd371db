// The views drawn from the song model: the roll with its legend, the tones,
// the checker's list and marks, and where the playhead is in each. The
// model is the checker's reading of the text as it last loaded; the
// diagnostics are of the text as it is now.
import { showDiagnosticList } from './diagnostics.js';
import { beatAt, emptyModel, entriesOf, mapSpans } from './song-model.js';
import { trackColour } from './theme.js';
import { drawTones } from './tone-view.js';

export class SongViews {
  // `elements`: legend, toneBeatInput, tones, diagnosticList, count, status;
  // `facts`: the renderer's (see facts.js).
  constructor({ editor, roll, mix, facts, elements }) {
    Object.assign(this, elements);
    this.facts = facts;
    this.editor = editor;
    this.roll = roll;
    this.mix = mix;
    this.model = emptyModel;
    this.diagnostics = [];
    // The next model starts the roll's key range afresh: a new song, not an edit.
    this.newSong = true;
    this.toneBeat = 0;
    this.toneBeatInput.addEventListener('input', () => {
      const beat = Number(this.toneBeatInput.value) - 1;
      if (Number.isInteger(beat)) this.showTones(beat);
    });
  }

  // The next text is another song, not an edit of this one.
  startSong() {
    this.newSong = true;
  }

  // Moves the model's, the diagnostics' and their fixes' spans through an edit.
  followEdit(changes) {
    const fixes = this.diagnostics.flatMap(({ fix }) => (fix ? [fix] : []));
    mapSpans([...entriesOf(this.model), ...this.diagnostics, ...fixes], changes);
  }

  show(next) {
    // While the text does not load (a line half typed, say), the views keep
    // the song as it last loaded, and the roll edits nothing until it loads.
    const loads = next.ok || this.newSong || !this.model.ok;
    if (loads) {
      this.model = next;
      this.roll.setModel(this.model, { newSong: this.newSong });
      this.newSong = false;
      this.showLegend();
      this.showTones();
    }
    this.roll.setStale(!loads);
    this.diagnostics = next.diagnostics;
    // A fix whose text an edit has reached into waits for the next check.
    const applyFix = ({ fix }) => {
      if (fix.from !== null) this.editor.replace(fix.from, fix.to, fix.text);
    };
    showDiagnosticList(this.diagnosticList, this.count, this.diagnostics, {
      onGo: (diagnostic) => this.editor.goToLine(diagnostic.line, diagnostic.column),
      onFix: applyFix,
    });
    this.editor.showDiagnostics(this.diagnostics, applyFix);
  }

  // A click on the roll changes one pattern entry in place, as one
  // undoable edit; the roll shows it at once, and the checker's answer
  // follows.
  editFromRoll({ track, index, text, key }) {
    const chosen = this.model.tracks[track];
    if (index < 0) {
      this.status.textContent = `${chosen.name || 'This track'} plays its pattern once; it has no entry at that beat`;
      return;
    }
    const entry = chosen.entries[index];
    if (entry.from === null) {
      this.status.textContent = 'The checker is reading the song; click again in a moment';
      return;
    }
    this.editor.replace(entry.from, entry.to, text);
    entry.text = text;
    entry.pitch = text === this.facts.rest ? null : this.facts.notes.pitchOf(key);
    entry.fallback = false;
    this.roll.setModel(this.model);
  }

  showLegend() {
    this.legend.replaceChildren(...this.model.tracks.map((track, t) => {
      const item = document.createElement('li');
      const label = document.createElement('label');
      const choice = document.createElement('input');
      choice.type = 'radio';
      choice.name = 'roll-track';
      choice.value = String(t);
      choice.checked = t === this.roll.chosen;
      choice.addEventListener('change', () => this.roll.chooseTrack(t));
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

  showTones(beat = this.toneBeat) {
    this.toneBeat = Math.max(0, Math.min(beat, this.model.beats - 1));
    this.toneBeatInput.max = String(Math.max(1, this.model.beats));
    if (document.activeElement !== this.toneBeatInput) this.toneBeatInput.value = String(this.toneBeat + 1);
    drawTones(this.tones, this.model, this.toneBeat, this.facts);
  }

  // The playhead at `seconds` into the sound, or null for none: on the roll
  // and the mix, the entries sounding then in the editor, their tones.
  showPlayhead(seconds) {
    const { model } = this;
    const beat = seconds === null ? -1 : beatAt(model, seconds);
    this.roll.setPlayhead(beat < 0 ? null : seconds / model.secondsPerBeat);
    this.mix.setPlayhead(seconds);
    this.editor.showSounding(beat < 0 ? [] : model.tracks.flatMap((track) => {
      const entry = track.entries[this.facts.entryAt(track, beat)];
      return entry && entry.pitch !== null && entry.from !== null ? [{ from: entry.from, to: entry.to }] : [];
    }));
    if (beat >= 0 && beat !== this.toneBeat) this.showTones(beat);
    document.body.dataset.playheadBeat = String(beat);
  }

  // After a change of the page's size or type.
  layout() {
    this.editor.remeasure();
    this.roll.layout();
    this.mix.setZoom(this.mix.zoom);
    this.showTones();
  }
}
