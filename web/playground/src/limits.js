// The most frames the page renders: the mix takes 16 bytes a frame in the
// WebAssembly memory (at most 2 GiB), and the WAV file 4 more, twice over,
// beside it in the browser's. About 22 minutes of sound.
export const frameLimit = 60_000_000;
export const sampleRate = 44100;
// The largest song file vorlo loads, in bytes of UTF-8 text.
export const songByteLimit = 256 * 1024 * 1024;
