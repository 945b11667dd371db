/** One finding about a song, as vorlo-check reports it. */
export interface Diagnostic {
  /** "note" explains the diagnostic before it. */
  severity: 'error' | 'warning' | 'note';
  /** From 1; null when there is no line to point at. */
  line: number | null;
  /** From 1, in characters; null when not known. */
  column: number | null;
  text: string;
  /** What the song most likely means instead (a key, an instrument, a note). */
  suggestion: string | null;
}

/** A rendered song: exactly the samples of the WAV file vorlo writes. */
export interface Rendering {
  /** Interleaved 16-bit samples, left then right, frames × 2 of them. */
  samples: Int16Array;
  /** Frames per second: 44100. */
  rate: number;
  frames: number;
  /** The run's log entries, as vorlo writes them without their date and time. */
  log: string[];
  /** The name of the WAV file vorlo writes for the song ("Hello Tune.wav"). */
  fileName: string;
  /** The WAV file's bytes: its 44-byte header, then the samples. */
  wav(): Uint8Array;
}

/** A song that does not load or that the renderer refuses. */
export class SongError extends Error {
  /** The entry vorlo logs for the song: "Failed to load song: " or "Failed to generate audio: " and why. */
  message: string;
  /** What check() gives for the song. */
  diagnostics: Diagnostic[];
}

/** Renders a song from its text; throws SongError for a song that does not load. */
export function render(text: string): Rendering;

/** What vorlo-check says of a song's text: errors, warnings and notes. */
export function check(text: string): Diagnostic[];

/** A place in a song's text: from its first character to just past its last. */
export interface Span {
  line: number;
  column: number;
  endLine: number;
  endColumn: number;
}

/** A diagnostic as vorlo-check's JSON report holds it. */
export interface ReportDiagnostic extends Diagnostic {
  /** What it points at; null where its end is not known. */
  span: Span | null;
  /** The change that mends it: the text of `span` replaced by `text`. */
  fix: { span: Span; text: string } | null;
  /** The notes that explain it (only an error has any). */
  notes: ReportDiagnostic[];
}

/** One pattern entry as vorlo keeps it. */
export interface ReportEntry {
  text: string;
  /** The frequency it plays in Hz; null for a rest. */
  pitch: number | null;
  /** Whether vorlo reads it as written (an entry it cannot read plays 440 Hz). */
  readable: boolean;
  span: Span;
}

export interface ReportTrack {
  name: string;
  /** As written. */
  instrument: string;
  loop: boolean;
  /** What plays; null for silence. */
  waveform: 'sine' | 'square' | 'saw' | 'triangle' | null;
  pattern: ReportEntry[];
}

/** The song as vorlo renders it. */
export interface ReportSong {
  name: string;
  tempo: number;
  bars: number;
  beats: number;
  /** The frames of the mix; null when vorlo refuses the song for its tempo or length. */
  frames: number | null;
  tracks: ReportTrack[];
}

/** vorlo-check's report of one song file. */
export interface Report {
  file: string;
  diagnostics: ReportDiagnostic[];
  /** Null when the song does not load. */
  song: ReportSong | null;
}

/** vorlo-check's whole report of a song's text, as its JSON output holds it. */
export function report(text: string): Report;

/** What a page draws and edits a song by, from the renderer itself. */
export interface Facts {
  /** Frames a second: 44100. */
  sampleRate: number;
  /** The largest song file vorlo reads, in bytes. */
  songByteLimit: number;
  /** How a rest is written. */
  rest: string;
  /** Every note a pattern can name, lowest first, with its pitch in Hz. */
  keys: { name: string; pitch: number }[];
  /** One period of each instrument's waveform, 256 steps at full amplitude. */
  waves: { instrument: string; period: number[] }[];
}

export function facts(): Facts;

/** The index of the pattern entry heard at `beat`, or -1 where the track rests. */
export function entryAt(entries: number, loop: boolean, beat: number): number;

/** How many of a pattern's first entries are heard in a song of `beats` beats. */
export function soundingEntries(entries: number, beats: number): number;

/** A run of vorlo on a song, as the program makes it. */
export interface Run {
  /** The program's exit status: 0, or 1 for a song it cannot render. */
  status: number;
  /** The run's log entries, as vorlo writes them without their date and time. */
  log: string[];
  /** The WAV file it writes ("Hello Tune.wav"), or null. */
  fileName: string | null;
  /** That file's bytes, or null. */
  wav: Uint8Array | null;
}

/** Runs vorlo on a song file's text or bytes as `vorlo -input song.yaml -output .` runs. */
export function run(song: string | Uint8Array): Run;
