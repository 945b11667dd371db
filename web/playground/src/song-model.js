// One model of the song for every view: the tracks' entries beat by beat,
// each with its text, its pitch and where it stands in the editor's text,
// and the checker's diagnostics. Built from the checker's answer for one
// exact text; edits move the spans along until the next answer arrives.

export const emptyModel = Object.freeze({ ok: false, beats: 0, frames: 0, secondsPerBeat: 0, tracks: [], diagnostics: [] });

// The beat that sounds at `seconds` into the song, or -1 outside it.
export function beatAt(model, seconds) {
  if (!(model.secondsPerBeat > 0)) return -1;
  const beat = Math.floor(seconds / model.secondsPerBeat);
  return beat >= 0 && beat < model.beats ? beat : -1;
}

// Moves the spans of `items` (entries, diagnostics) through an editor
// change set. Text typed just before or after an entry stays outside it; a
// change within an entry, or of exactly the entry, leaves the entry around
// its new text; a change that reaches past an entry and into it (a paste
// over the whole text, say) leaves it nowhere until the next check.
export function mapSpans(items, changes) {
  for (const item of items) {
    if (item.from === null) continue;
    let lost = false;
    changes.iterChangedRanges((fromA, toA) => {
      const overlaps = fromA < item.to && toA > item.from;
      if (overlaps && (fromA < item.from || toA > item.to)) lost = true;
    });
    if (lost) {
      item.from = null;
      item.to = null;
      continue;
    }
    item.from = changes.mapPos(item.from, 1);
    item.to = Math.max(item.from, changes.mapPos(item.to, -1));
  }
}

// Every pattern entry of the model.
export const entriesOf = (model) => model.tracks.flatMap((track) => track.entries);

// The offsets of a span of the report, or nulls for none.
const offsetsOf = (span, offsetOf) => (span
  ? { from: offsetOf(span.line, span.column), to: offsetOf(span.endLine, span.endColumn) }
  : { from: null, to: null });

// The model of the checker's report on one file (an entry of the "files"
// of `vorlo-check -format=json`). `text` is the text it checked;
// `offsetOf(line, column)` turns its places into offsets of it.
export function modelFromReport(file, text, offsetOf) {
  // Each diagnostic, then the notes that explain it.
  const diagnostics = file.diagnostics.flatMap((each) => [each, ...each.notes]).map((diagnostic) => {
    const line = diagnostic.line ?? 0;
    let { from, to } = offsetsOf(diagnostic.span, offsetOf);
    // A place the report gives no span for: its whole line.
    if (from === null && line > 0) ({ from, to } = offsetsOf({ line, column: 1, endLine: line, endColumn: Infinity }, offsetOf));
    // A note says how to write a value of the wrong kind; it is told, not
    // applied, as the checker's own words say.
    const fix = diagnostic.fix === null || diagnostic.severity === 'note' ? null
      : { label: `Use "${diagnostic.fix.text}"`, text: diagnostic.fix.text, ...offsetsOf(diagnostic.fix.span, offsetOf) };
    return { severity: diagnostic.severity, line, column: diagnostic.column ?? 0, message: diagnostic.text, fix, from, to };
  });
  const song = file.song;
  if (!song) return { ...emptyModel, tracks: [], diagnostics };
  return {
    ok: true,
    beats: Math.max(0, song.beats),
    frames: song.frames ?? 0,
    secondsPerBeat: song.tempo > 0 ? 60 / song.tempo : 0,
    tracks: song.tracks.map((track) => ({
      name: track.name,
      instrument: track.instrument,
      loop: track.loop,
      waveform: track.waveform,
      silent: track.waveform === null,
      entries: track.pattern.map(({ text: entryText, pitch, readable, span }) => ({
        text: entryText,
        pitch,
        // A note vorlo cannot read, which plays a fall-back tone.
        fallback: pitch !== null && !readable,
        from: span ? offsetOf(span.line, span.column) : null,
        to: span ? offsetOf(span.endLine, span.endColumn) : null,
      })),
    })),
    diagnostics,
  };
}

