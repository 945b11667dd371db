// The most frames the page renders: the mix takes 16 bytes a frame in the
// WebAssembly memory (at most 2 GiB), and the WAV file 4 more, twice over,
// beside it in the browser's. About 22 minutes of sound.
export const frameLimit = 60_000_000;
