// One model of the song for every view: the tracks' entries beat by beat,
// each with its text, its pitch and where it stands in the editor's text,
// and the checker's diagnostics. Built from the checker's answer for one
// exact text; edits move the spans along until the next answer arrives.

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

// The end (exclusive) of the YAML scalar that starts at `start` of `line`:
// a quoted one up to its closing quote, a plain one up to what ends it in a
// key or a flow list (": ", ",", "]", "}", " #") or the line's end.
export function scalarEnd(line, start) {
  const quote = line[start];
  if (quote === '"' || quote === "'") {
    for (let i = start + 1; i < line.length; ++i) {
      if (quote === '"' && line[i] === '\\') ++i;
      else if (line[i] === quote && quote === "'" && line[i + 1] === "'") ++i;
      else if (line[i] === quote) return i + 1;
    }
    return line.length;
  }
  let end = start;
  for (; end < line.length; ++end) {
    const c = line[end];
    if (c === ',' || c === ']' || c === '}') break;
    if (c === ':' && (end + 1 === line.length || line[end + 1] === ' ')) break;
    if (c === '#' && line[end - 1] === ' ') break;
  }
  while (end > start && line[end - 1] === ' ') --end;
  return end;
}

// The model of the checker's report on one file (an entry of the "files"
// of `vorlo-check -format=json`). `text` is the text it checked;
// `offsetOf(line, column)` turns its places into offsets of it.
export function modelFromReport(file, text, offsetOf) {
  const lines = text.split('\n');
  const diagnostics = file.diagnostics.map((diagnostic) => {
    const line = diagnostic.line ?? 0;
    const lineText = lines[line - 1] ?? '';
    let from = null;
    let to = null;
    if (line > 0) {
      // With a column: the key or value that starts there. Without one: the
      // line, or with a suggestion the value it has for its key.
      const lineStart = offsetOf(line, 1);
      let start = diagnostic.column ? offsetOf(line, diagnostic.column) - lineStart : 0;
      if (!diagnostic.column && diagnostic.suggestion !== null) {
        const value = /^[^:#]*:\s+/.exec(lineText);
        if (value) start = value[0].length;
      }
      const end = diagnostic.column || diagnostic.suggestion !== null ? scalarEnd(lineText, start) : lineText.length;
      from = lineStart + start;
      to = lineStart + Math.min(lineText.length, Math.max(start + 1, end));
    }
    // A note says how to write a value of the wrong kind; it is told, not
    // applied, since its value may reach past the line it points at.
    const fix = diagnostic.suggestion === null || diagnostic.severity === 'note' ? null
      : { label: `Use "${diagnostic.suggestion}"`, text: diagnostic.suggestion };
    return { severity: diagnostic.severity, line, column: diagnostic.column ?? 0, message: diagnostic.text, fix, from, to };
  });
  const song = file.song;
  if (!song) return { ...emptyModel, tracks: [], diagnostics };
  // A note the checker warns about where it starts, at 440 Hz, is one it
  // cannot read.
  const warned = new Set(diagnostics.filter((d) => d.severity === 'warning' && d.column > 0).map((d) => `${d.line}:${d.column}`));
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
      entries: track.pattern.map(({ text: entryText, pitch, span }) => ({
        text: entryText,
        pitch,
        fallback: pitch === 440 && span !== null && warned.has(`${span.line}:${span.column}`),
        from: span ? offsetOf(span.line, span.column) : null,
        to: span ? offsetOf(span.endLine, span.endColumn) : null,
      })),
    })),
    diagnostics,
  };
}

