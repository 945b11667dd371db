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
