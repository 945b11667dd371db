// One model of the song for every view: the tracks' entries beat by beat,
// each with its text, its pitch and where it stands in the editor's text,
// and the checker's diagnostics. Built from the checker's answer for one
// exact text; edits move the spans along until the next answer arrives.
import { sampleRate } from './limits.js';

export const waveforms = ['sine', 'square', 'saw', 'triangle'];

export const emptyModel = Object.freeze({ ok: false, beats: 0, frames: 0, secondsPerBeat: 0, tracks: [], diagnostics: [] });

// The pattern index that sounds at `beat`, or -1 where the track rests
// because its pattern has ended (or is empty).
export function entryIndexAt(track, beat) {
  const count = track.entries.length;
  if (count === 0 || beat < 0) return -1;
  if (track.loop) return beat % count;
  return beat < count ? beat : -1;
}

// The beat that sounds at `seconds` into the song, or -1 outside it.
export function beatAt(model, seconds) {
  if (!(model.secondsPerBeat > 0)) return -1;
  const beat = Math.floor(seconds / model.secondsPerBeat);
  return beat >= 0 && beat < model.beats ? beat : -1;
}

// Moves every span through an editor change set. Text typed just before or
// after an entry stays outside it; a change that replaces exactly one entry
// leaves that entry around its new text.
export function mapSpans(model, changes) {
  const move = (item) => {
    if (item.from === null) return;
    item.from = changes.mapPos(item.from, 1);
    item.to = Math.max(item.from, changes.mapPos(item.to, -1));
  };
  for (const track of model.tracks) track.entries.forEach(move);
  model.diagnostics.forEach(move);
}

// The model of the page's song summary (pitches only, 0 for a rest).
export function modelFromSummary(summary) {
  if (!summary.ok) return { ...emptyModel, tracks: [], diagnostics: [] };
  return {
    ok: true,
    beats: summary.beats,
    frames: summary.frames,
    secondsPerBeat: summary.beats > 0 ? summary.frames / summary.beats / sampleRate : 0,
    tracks: summary.tracks.map((track) => ({
      name: track.name,
      instrument: track.instrument,
      loop: track.loop,
      silent: !waveforms.includes(track.instrument),
      entries: track.pitches.map((pitch) => ({ text: null, pitch: pitch > 0 ? pitch : null, fallback: false, from: null, to: null })),
    })),
    diagnostics: [],
  };
}
