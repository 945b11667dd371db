// vorlo for JavaScript: songs written in YAML rendered into 16-bit stereo
// samples and WAV files, by vorlo's own library compiled to WebAssembly
// (vorlo-wasm.js, which carries it inside), in Node 18 and later and in
// browsers alike. Every call is synchronous once the module has loaded.
import createVorloModule from './vorlo-wasm.js';

const wasm = await createVorloModule();

const OK = 0;
const ERROR_LOAD = 3;
const ERROR_NOT_LOADED = 4;
const ERROR_REFUSED = 5;
const NO_MEMORY = 7;
const ERROR_WRITE = 8;
const DIAGNOSTICS_WARNINGS = 1;
const WAV_HEADER_BYTES = 44;
const DIAGNOSTIC_BYTES = 24;
const severities = ['error', 'warning', 'note'];

/** A song that does not load or that the renderer refuses. */
export class SongError extends Error {
  constructor(message, diagnostics) {
    super(message);
    this.name = 'SongError';
    this.diagnostics = diagnostics;
  }
}

function fail(status) {
  const text = wasm.UTF8ToString(wasm._vorlo_status_text(status));
  throw status === NO_MEMORY ? new RangeError(text) : new Error(text);
}

// Runs `body(cell)` with a 4-byte cell of the module's memory for a
// pointer the library fills in, freed afterwards.
function withCell(body) {
  const cell = wasm._malloc(8);
  try {
    return body(cell);
  } finally {
    wasm._free(cell);
  }
}

// The log's entries while `body(context)` runs, and what it returns.
const logged = [];
const receiveEntry = wasm.addFunction((user, text, length) => {
  logged.push(new TextDecoder().decode(wasm.HEAPU8.subarray(text, text + length)));
}, 'viii');

function withContext(body) {
  return withCell((cell) => {
    const status = wasm._vorlo_context_new(cell);
    if (status !== OK) fail(status);
    const context = wasm.HEAPU32[cell >> 2];
    wasm._vorlo_context_set_log(context, receiveEntry, 0);
    logged.length = 0;
    try {
      return body(context);
    } finally {
      wasm._vorlo_context_free(context);
    }
  });
}

function copyString(text) {
  const bytes = new TextEncoder().encode(text);
  const pointer = wasm._malloc(bytes.length + 1);
  wasm.HEAPU8.set(bytes, pointer);
  wasm.HEAPU8[pointer + bytes.length] = 0;
  return { pointer, length: bytes.length };
}

// Loads `text` as a song file named `song.yaml` and runs `body(song)`.
function withSong(context, text, body) {
  const song = copyString(text);
  const name = copyString('song.yaml');
  try {
    return withCell((cell) => {
      const status = wasm._vorlo_song_load_text(context, song.pointer, song.length, name.pointer, cell);
      if (status !== OK && status !== ERROR_LOAD) fail(status);
      const handle = wasm.HEAPU32[cell >> 2];
      try {
        return body(handle);
      } finally {
        wasm._vorlo_song_free(handle);
      }
    });
  } finally {
    wasm._free(song.pointer);
    wasm._free(name.pointer);
  }
}

const place = (value) => (value === 0 ? null : value);
const stringAt = (pointer) => (pointer === 0 ? null : wasm.UTF8ToString(pointer));

function diagnosticsOf(song) {
  return withCell((cell) => {
    const status = wasm._vorlo_song_diagnostics(song, DIAGNOSTICS_WARNINGS, cell);
    if (status !== OK) fail(status);
    const list = wasm.HEAPU32[cell >> 2];
    const entry = wasm._malloc(DIAGNOSTIC_BYTES);
    try {
      const diagnostics = [];
      const count = wasm._vorlo_diagnostics_count(list);
      for (let index = 0; index < count; index += 1) {
        wasm._vorlo_diagnostics_get(list, index, entry);
        const [severity, line, column, text, suggestion] = wasm.HEAPU32.subarray(entry >> 2, (entry >> 2) + 5);
        diagnostics.push({
          severity: severities[severity], line: place(line), column: place(column),
          text: stringAt(text), suggestion: stringAt(suggestion),
        });
      }
      return diagnostics;
    } finally {
      wasm._free(entry);
      wasm._vorlo_diagnostics_free(list);
    }
  });
}

function wavHeader(frames) {
  const header = wasm._malloc(WAV_HEADER_BYTES);
  try {
    const status = wasm._vorlo_wav_header(BigInt(frames), header);
    if (status !== OK) fail(status);
    return wasm.HEAPU8.slice(header, header + WAV_HEADER_BYTES);
  } finally {
    wasm._free(header);
  }
}

/**
 * Renders a song from its text into `{ samples, rate, frames, log, fileName, wav() }`:
 * `samples` interleaved left and right, exactly those of the WAV file vorlo
 * writes, `fileName` that file's name, `wav()` its bytes. Throws SongError for a song that does
 * not load or that the renderer refuses.
 */
export function render(text) {
  return withContext((context) => withSong(context, text, (song) => withCell((cell) => {
    const status = wasm._vorlo_render(context, song, cell);
    const why = wasm._vorlo_song_error(song);
    if (status !== OK && why !== 0) {
      // vorlo's entry: the run's words for the step that failed, then the library's.
      const step = status === ERROR_NOT_LOADED ? 'Failed to load song: ' : 'Failed to generate audio: ';
      throw new SongError(step + wasm.UTF8ToString(why), diagnosticsOf(song));
    }
    if (status !== OK) fail(status);
    const audio = wasm.HEAPU32[cell >> 2];
    try {
      const frames = Number(wasm._vorlo_audio_frames(audio));
      const start = wasm._vorlo_audio_samples(audio) >> 1;
      const samples = wasm.HEAP16.slice(start, start + 2 * frames);
      const rate = wasm._vorlo_audio_rate(audio);
      const log = [...logged];
      const fileName = wasm.UTF8ToString(wasm._vorlo_song_file_name(song));
      return {
        samples, rate, frames, log, fileName,
        wav() {
          const bytes = new Uint8Array(WAV_HEADER_BYTES + samples.byteLength);
          bytes.set(wavHeader(frames));
          bytes.set(new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength), WAV_HEADER_BYTES);
          return bytes;
        },
      };
    } finally {
      wasm._vorlo_audio_free(audio);
    }
  })));
}

/** What vorlo-check says of a song's text: its errors, warnings and notes, in order. */
export function check(text) {
  return withContext((context) => withSong(context, text, diagnosticsOf));
}

/**
 * vorlo-check's whole report of a song's text, as its JSON output holds it
 * for one file: the diagnostics with their spans, fixes and notes, and the
 * song as vorlo renders it (tracks, entries and their pitches), or null.
 */
export function report(text) {
  return withContext((context) => withSong(context, text, (song) => withCell((cell) => {
    const status = wasm._vorlo_song_report_json(song, cell);
    if (status !== OK) fail(status);
    const json = wasm.HEAPU32[cell >> 2];
    try {
      return JSON.parse(wasm.UTF8ToString(json)).files[0];
    } finally {
      wasm._vorlo_report_free(json);
    }
  })));
}

/**
 * What a page draws and edits a song by, from the renderer itself: the
 * sample rate, the largest song file vorlo reads, how a rest is written,
 * every note a pattern can name with its pitch, and one period of each
 * instrument's waveform.
 */
export function facts() {
  return JSON.parse(wasm.UTF8ToString(wasm._vorlo_page_facts()));
}

/**
 * The index of the pattern entry heard at `beat` (from 0) of a track with
 * `entries` entries that loops or not, or -1 where the track rests: as the
 * renderer steps through the pattern.
 */
export function entryAt(entries, loop, beat) {
  return wasm._vorlo_entry_at(entries, loop ? 1 : 0, beat);
}

/** How many of a pattern's first `entries` are heard in a song of `beats` beats. */
export function soundingEntries(entries, beats) {
  return wasm._vorlo_sounding_entries(entries, beats);
}

// A run's folder in the module's own memory file system.
const RUN_SONG = 'song.yaml';

/**
 * Runs vorlo on a song as `vorlo -input song.yaml -output .` runs in a
 * folder of its own, for a page that shows the run as the program makes it:
 * `{ status, log, fileName, wav }`, the exit status (0, or 1 for a song it
 * cannot render), the log's entries (the program's, without their date and
 * time) and the WAV file it writes, its name and bytes (both null when it
 * writes none). `song` is the song file's text or bytes.
 */
export function run(song) {
  return withContext((context) => {
    wasm.FS.writeFile(RUN_SONG, song);
    const path = copyString(RUN_SONG);
    try {
      return withCell((cell) => {
        const loaded = wasm._vorlo_song_load_file(context, path.pointer, cell);
        if (loaded !== OK && loaded !== ERROR_LOAD) fail(loaded);
        const handle = wasm.HEAPU32[cell >> 2];
        try {
          const failed = { status: 1, log: [...logged], fileName: null, wav: null };
          if (loaded === ERROR_LOAD) return failed;
          const fileName = wasm.UTF8ToString(wasm._vorlo_song_file_name(handle));
          const output = copyString(fileName);
          try {
            const status = wasm._vorlo_render_wav(context, handle, output.pointer);
            if (status === ERROR_REFUSED || status === ERROR_WRITE) return { ...failed, log: [...logged] };
            if (status !== OK) fail(status);
            const wav = wasm.FS.readFile(fileName);
            wasm.FS.unlink(fileName);
            return { status: 0, log: [...logged], fileName, wav };
          } finally {
            wasm._free(output.pointer);
          }
        } finally {
          wasm._vorlo_song_free(handle);
        }
      });
    } finally {
      wasm._free(path.pointer);
      wasm.FS.unlink(RUN_SONG);
    }
  });
}
