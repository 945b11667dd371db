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

// The model of the checker's report of one file (the JSON of
// `vorlo-check -format=json`), for the text it was made of: `offsetOf(line,
// column)` gives a place of the report as an offset in that text. A
// suggestion for a pattern entry becomes a fix that replaces the entry.
export function modelFromReport(file, offsetOf) {
  const song = file?.song;
  if (!song) return { ...emptyModel, tracks: [], diagnostics: withoutPlacelessFixes((file?.diagnostics ?? []).map((d) => diagnosticOf(d, offsetOf))) };
  const frames = song.frames ?? 0;
  const diagnostics = file.diagnostics.map((d) => diagnosticOf(d, offsetOf));
  const tracks = song.tracks.map((track) => ({
    name: track.name,
    instrument: track.instrument,
    loop: track.loop,
    silent: track.waveform === null,
    entries: track.pattern.map(({ text, pitch, span }) => {
      const from = span ? offsetOf(span.line, span.column) : null;
      const to = span ? offsetOf(span.endLine, span.endColumn) : null;
      // A warning at the entry says it is no note: it plays by fallback.
      const warning = from === null ? undefined : diagnostics.find((d) => d.severity === 'warning' && d.from === from);
      if (warning?.fix) warning.to = to;
      return { text, pitch, fallback: pitch !== null && warning !== undefined, from, to };
    }),
  }));
  withoutPlacelessFixes(diagnostics);
  return {
    ok: true,
    beats: song.beats,
    frames,
    secondsPerBeat: song.beats > 0 ? frames / song.beats / sampleRate : 0,
    tracks,
    diagnostics,
  };
}

// A fix replaces what a diagnostic spans; one that spans nothing (a note on
// how to write a value) is told, not applied.
function withoutPlacelessFixes(diagnostics) {
  for (const d of diagnostics) if (d.fix && d.to === d.from) d.fix = null;
  return diagnostics;
}

function diagnosticOf({ severity, line, column, text, suggestion }, offsetOf) {
  const from = line === null ? 0 : offsetOf(line, column ?? 1);
  return {
    severity,
    line: line ?? 0,
    column: column ?? 0,
    message: text,
    from,
    to: from,
    fix: suggestion === null ? null : { label: `Use "${suggestion}"`, text: suggestion },
  };
}
