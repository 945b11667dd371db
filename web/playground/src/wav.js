// The 16-bit stereo samples of a WAV file as vorlo writes it: a 44-byte
// header, then left and right samples in turn.
export function wavSamples(bytes) {
  const frames = Math.floor((bytes.byteLength - 44) / 4);
  return new Int16Array(bytes.buffer, bytes.byteOffset + 44, frames * 2);
}
