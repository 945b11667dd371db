// The piano-roll: beats left to right, keys bottom to top, a keyboard with
// names at the side, bars and beats numbered on top, each track's notes in
// its colour. A click (or Enter on the keyboard cursor) asks for an edit of
// one pattern entry; the page makes it in the text.
import { ScrollCanvas } from './scroll-canvas.js';
import { theme, trackColour } from './theme.js';

const minimumKeys = 18;

// The keys the roll shows: the range before, widened to take in `keys`
// (with a key to spare above and below) and never narrowed, so a note that
// moves within it leaves every other note where it was; `notes` is the
// NoteTable.
export function widenRange(range, keys, { lowestKey, highestKey, middleC }) {
  let low = range ? range.low : Infinity;
  let high = range ? range.high : -Infinity;
  for (const key of keys) {
    low = Math.min(low, key - 1);
    high = Math.max(high, key + 1);
  }
  if (low > high) [low, high] = [middleC - 7, middleC + 10];
  if (high - low < minimumKeys) {
    const grow = minimumKeys - (high - low);
    low -= Math.floor(grow / 2);
    high += Math.ceil(grow / 2);
  }
  return { low: Math.max(lowestKey, low), high: Math.min(highestKey, high) };
}

// The key of each note the song plays, track by track, as drawn.
function* soundingNotes(model, notes, soundingEntries) {
  for (let t = 0; t < model.tracks.length; ++t) {
    const track = model.tracks[t];
    const last = soundingEntries(track, model.beats);
    for (let index = 0; index < last; ++index) {
      const entry = track.entries[index];
      if (entry.pitch !== null) yield { t, index, entry, key: notes.keyOfPitch(entry.pitch) };
    }
  }
}

export class PianoRoll {
  // `notes`: the NoteTable; `rest`: how a rest is written; `entryAt` and
  // `soundingEntries`: which entries the renderer plays (see facts.js).
  constructor(scroller, { notes, rest, entryAt, soundingEntries, onEdit, onCursor }) {
    this.notes = notes;
    this.entryAt = entryAt;
    this.soundingEntries = soundingEntries;
    this.rest = rest;
    this.view = new ScrollCanvas(scroller, () => this.draw());
    this.canvas = this.view.canvas;
    this.onEdit = onEdit;
    this.onCursor = onCursor;
    this.model = { beats: 0, tracks: [] };
    this.range = widenRange(null, [], notes);
    this.chosen = 0;
    this.playhead = null;
    this.stale = false;
    this.cursor = { beat: 0, key: notes.middleC };
    this.canvas.addEventListener('click', (event) => this.click(event));
    this.canvas.addEventListener('keydown', (event) => this.key(event));
    this.canvas.addEventListener('focus', () => this.draw());
    this.canvas.addEventListener('blur', () => this.draw());
  }

  // `newSong` starts the key range afresh; an edit of the same song only
  // widens it.
  setModel(model, { newSong = false } = {}) {
    this.model = model;
    const keys = [...soundingNotes(model, this.notes, this.soundingEntries)].map(({ key }) => key);
    this.range = widenRange(newSong ? null : this.range, keys, this.notes);
    this.chosen = Math.min(this.chosen, Math.max(0, model.tracks.length - 1));
    this.cursor.beat = Math.min(this.cursor.beat, Math.max(0, model.beats - 1));
    this.cursor.key = Math.min(this.range.high, Math.max(this.range.low, this.cursor.key));
    this.layout();
  }

  // A stale roll shows a song the text no longer loads as: faded, and not
  // to be edited.
  setStale(stale) {
    if (stale === this.stale) return;
    this.stale = stale;
    this.canvas.dataset.stale = String(stale);
    this.draw();
  }

  chooseTrack(index) {
    this.chosen = index;
    this.draw();
  }

  // `beat` is fractional: where the sound is now, or null when nothing plays.
  setPlayhead(beat) {
    this.playhead = beat;
    this.canvas.dataset.playhead = beat === null ? '' : beat.toFixed(3);
    if (beat !== null) this.view.keepInView(this.geometry.keyboard + beat * this.geometry.beat, 40);
    this.draw();
  }

  layout() {
    const { fontSize } = theme();
    const rows = this.range.high - this.range.low + 1;
    const header = Math.round(fontSize * 2.6);
    // Rows as tall as the type, or lower where the scroller's height is
    // limited (presentation mode), so that every key of the song is in view;
    // 12 pixels of it are left to its scroll bar.
    const room = parseFloat(getComputedStyle(this.view.scroller).maxHeight) - header - 12;
    const fitting = Number.isFinite(room) ? Math.floor(room / rows) : Infinity;
    const row = Math.max(6, Math.min(Math.round(Math.max(11, fontSize * 0.95)), fitting));
    const keyboard = Math.round(fontSize * 3.4);
    // A short song spreads over the width; a long one scrolls.
    const fill = this.model.beats > 0 ? (this.view.width - keyboard - 2) / this.model.beats : 0;
    const beatWidth = Math.max(Math.round(Math.max(26, fontSize * 2.2)), Math.floor(fill));
    this.geometry = { row, beat: beatWidth, keyboard, header };
    // Where the cells are: the key range, and the keyboard's width, the
    // header's height, a row's height and a beat's width in CSS pixels.
    this.canvas.dataset.keys = `${this.notes.keyName(this.range.low)}-${this.notes.keyName(this.range.high)}`;
    this.canvas.dataset.grid = [keyboard, header, row, beatWidth].join(' ');
    this.canvas.style.height = `${header + rows * row}px`;
    this.view.setContentWidth(keyboard + this.model.beats * beatWidth);
    this.draw();
  }

  yOfKey(key) {
    return this.geometry.header + (this.range.high - key) * this.geometry.row;
  }

  // The cell under a point of the canvas (CSS pixels), or null.
  cellAt(x, y) {
    const { keyboard, header, row, beat } = this.geometry;
    if (x < keyboard || y < header) return null;
    const cellBeat = Math.floor((x - keyboard + this.view.left) / beat);
    const key = this.range.high - Math.floor((y - header) / row);
    if (cellBeat < 0 || cellBeat >= this.model.beats || key < this.range.low) return null;
    return { beat: cellBeat, key };
  }

  // Where a cell is on the canvas, for tests and the cursor.
  cellBox(beat, key) {
    const { keyboard, row, beat: width } = this.geometry;
    return { x: keyboard + beat * width - this.view.left, y: this.yOfKey(key), width, height: row };
  }

  // The edit a click on a cell asks for: a note there becomes a rest (the
  // chosen track's first), an empty cell gets the chosen track's note.
  editFor({ beat, key }) {
    if (this.stale) return null;
    const { notes } = this;
    const tracks = this.model.tracks;
    const order = [this.chosen, ...tracks.keys()].filter((t, i, all) => t < tracks.length && all.indexOf(t) === i);
    for (const t of order) {
      const index = this.entryAt(tracks[t], beat);
      const entry = tracks[t].entries[index];
      if (entry && entry.pitch !== null && notes.keyOfPitch(entry.pitch) === key) return { track: t, index, text: this.rest, key };
    }
    const track = tracks[this.chosen];
    if (!track) return null;
    // Past the end of a pattern that plays once the index is -1: no entry
    // to change.
    return { track: this.chosen, index: this.entryAt(track, beat), text: notes.keyName(key), key };
  }

  click(event) {
    const box = this.canvas.getBoundingClientRect();
    const cell = this.cellAt(event.clientX - box.left, event.clientY - box.top);
    if (!cell) return;
    this.cursor = cell;
    const edit = this.editFor(cell);
    if (edit) this.onEdit(edit);
    this.describeCursor();
    this.draw();
  }

  key(event) {
    // Keys with Ctrl, Cmd or Alt are the page's (render, undo), not the roll's.
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const moves = {
      ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1],
      PageUp: [0, 12], PageDown: [0, -12], Home: [-Infinity, 0], End: [Infinity, 0],
    };
    if (moves[event.key]) {
      const [beats, keys] = moves[event.key];
      const beat = Math.max(0, Math.min(this.model.beats - 1, this.cursor.beat + beats));
      const key = Math.max(this.range.low, Math.min(this.range.high, this.cursor.key + keys));
      this.cursor = { beat: Number.isFinite(beat) ? beat : 0, key };
      this.view.keepInView(this.geometry.keyboard + this.cursor.beat * this.geometry.beat, 60);
    } else if (event.key === 'Enter' || event.key === ' ') {
      if (this.model.beats > 0) {
        const edit = this.editFor(this.cursor);
        if (edit) this.onEdit(edit);
      }
    } else {
      return;
    }
    event.preventDefault();
    this.describeCursor();
    this.draw();
  }

  describeCursor() {
    const { beat, key } = this.cursor;
    const { notes } = this;
    const playing = this.model.tracks.flatMap((track) => {
      const entry = track.entries[this.entryAt(track, beat)];
      return entry && entry.pitch !== null && notes.keyOfPitch(entry.pitch) === key ? [track.name || 'a track'] : [];
    });
    const where = `Bar ${Math.floor(beat / 4) + 1}, beat ${(beat % 4) + 1}, ${notes.keyName(key)}`;
    if (this.stale) {
      this.onCursor(`${where}: the song does not load as it is now; the roll shows it as it last loaded`);
      return;
    }
    this.onCursor(playing.length ? `${where}: played by ${playing.join(', ')}` : `${where}: empty`);
  }

  draw() {
    if (!this.geometry) return;
    const colours = theme();
    const { notes } = this;
    const context = this.view.context();
    const { keyboard, header, row, beat: beatWidth } = this.geometry;
    const { low, high } = this.range;
    const width = this.view.width;
    const height = header + (high - low + 1) * row;
    const beats = this.model.beats;
    const left = this.view.left;
    const firstBeat = Math.max(0, Math.floor(left / beatWidth));
    const lastBeat = Math.min(beats, Math.ceil((left + width - keyboard) / beatWidth) + 1);
    const xOf = (beat) => keyboard + beat * beatWidth - left;

    // Rows: black keys shaded, each C with a line under it, middle C tinted.
    for (let key = low; key <= high; ++key) {
      const y = this.yOfKey(key);
      context.fillStyle = key === notes.middleC ? colours.middleC : notes.isBlackKey(key) ? colours.blackRow : colours.whiteRow;
      context.fillRect(keyboard, y, width - keyboard, row);
      if (key % 12 === 0) {
        context.fillStyle = colours.barLine;
        context.fillRect(keyboard, y + row - 1, width - keyboard, 1);
      }
    }

    // Beat and bar lines, and their numbers.
    context.textBaseline = 'middle';
    context.textAlign = 'left';
    for (let beat = firstBeat; beat <= lastBeat && beat <= beats; ++beat) {
      const x = xOf(beat);
      const bar = beat % 4 === 0;
      context.fillStyle = bar ? colours.barLine : colours.grid;
      context.fillRect(Math.round(x), bar ? 0 : header / 2, bar ? colours.lineWidth + 1 : colours.lineWidth, height);
      if (beat === beats) break;
      context.fillStyle = colours.text;
      if (bar) {
        context.font = `bold ${Math.round(colours.fontSize * 0.85)}px ${colours.font}`;
        context.fillText(String(beat / 4 + 1), x + 4, header * 0.27);
      }
      context.font = `${Math.round(colours.fontSize * 0.7)}px ${colours.font}`;
      context.fillText(String((beat % 4) + 1), x + 4, header * 0.75);
    }

    if (this.playhead !== null) {
      const current = Math.floor(this.playhead);
      context.fillStyle = colours.playhead;
      context.globalAlpha = 0.15;
      context.fillRect(xOf(current), header, beatWidth, height - header);
      context.globalAlpha = 1;
    }

    // Notes, the chosen track's last so that they lie on top.
    const order = [...this.model.tracks.keys()].filter((t) => t !== this.chosen);
    if (this.chosen < this.model.tracks.length) order.push(this.chosen);
    const label = beatWidth >= 26 && row >= 11;
    context.font = `${Math.round(row * 0.8)}px ${colours.font}`;
    for (const t of order) {
      const track = this.model.tracks[t];
      for (let beat = firstBeat; beat < lastBeat; ++beat) {
        const entry = track.entries[this.entryAt(track, beat)];
        if (!entry || entry.pitch === null) continue;
        const key = notes.keyOfPitch(entry.pitch);
        if (key < low || key > high) continue;
        const x = xOf(beat) + 1;
        const y = this.yOfKey(key) + 1;
        const w = beatWidth - 2;
        const h = row - 2;
        context.fillStyle = trackColour(t);
        context.strokeStyle = trackColour(t);
        context.lineWidth = colours.lineWidth;
        if (track.silent) {
          // A track whose instrument plays silence: an outline only.
          context.setLineDash([3, 2]);
          context.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
          context.setLineDash([]);
        } else {
          context.fillRect(x, y, w, h);
        }
        if (entry.fallback) {
          // A note vorlo cannot read, played at 440 Hz.
          context.strokeStyle = colours.fault;
          context.lineWidth = 2 * colours.lineWidth;
          context.strokeRect(x - 1, y - 1, w + 2, h + 2);
        }
        if (label) {
          context.fillStyle = track.silent ? colours.text : colours.noteLabel;
          context.fillText(entry.fallback ? `${entry.text}?` : entry.text ?? '', x + 2, y + h / 2 + 0.5, w - 3);
        }
      }
    }

    if (this.playhead !== null) {
      // The playhead of a sound out of date with the text: faint.
      context.globalAlpha = document.body.dataset.sound === 'stale' ? 0.3 : 1;
      context.fillStyle = colours.playhead;
      context.fillRect(xOf(this.playhead) - 1, 0, 2 * colours.lineWidth + 1, height);
      context.globalAlpha = 1;
    }

    if (document.activeElement === this.canvas && beats > 0) {
      const box = this.cellBox(this.cursor.beat, this.cursor.key);
      context.strokeStyle = colours.text;
      context.lineWidth = 2;
      context.strokeRect(box.x + 1, box.y + 1, box.width - 2, box.height - 2);
    }

    this.drawKeyboard(context, colours, header, row);
    if (this.stale) {
      context.fillStyle = colours.background;
      context.globalAlpha = 0.55;
      context.fillRect(keyboard, header, width - keyboard, height - header);
      context.globalAlpha = 1;
    }
  }

  drawKeyboard(context, colours, header, row) {
    const { keyboard } = this.geometry;
    const { notes } = this;
    context.fillStyle = colours.background;
    context.fillRect(0, 0, keyboard, header);
    context.textAlign = 'right';
    context.textBaseline = 'middle';
    for (let key = this.range.low; key <= this.range.high; ++key) {
      const y = this.yOfKey(key);
      const black = notes.isBlackKey(key);
      context.fillStyle = black ? colours.keyBlack : colours.keyWhite;
      context.fillRect(0, y, keyboard, row);
      context.fillStyle = colours.grid;
      context.fillRect(0, y + row - 1, keyboard, 1);
      const isC = key % 12 === 0;
      // Where only the Cs are named, their names may reach into the rows beside.
      context.font = `${isC ? 'bold ' : ''}${Math.max(isC ? 12 : 9, Math.round(row * 0.8))}px ${colours.font}`;
      context.fillStyle = black ? colours.keyWhite : colours.keyBlack;
      if (key === notes.middleC) {
        context.fillStyle = colours.playhead;
        context.fillRect(0, y, 4, row);
        context.fillStyle = colours.keyBlack;
      }
      // Rows too low for every name: the Cs alone, which mark the octaves.
      if (row >= 11 || isC) context.fillText(notes.keyName(key), keyboard - 4, y + row / 2 + 0.5);
    }
    context.fillStyle = colours.barLine;
    context.fillRect(keyboard - 1, 0, 1, header + (this.range.high - this.range.low + 1) * row);
  }
}
