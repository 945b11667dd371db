// The song kept in the page's address: "#song=" and the song's UTF-8 text,
// deflated and in URL-safe base64, so a link shares it.
const key = 'song=';

// Chromium opens no address longer than this many characters.
export const addressLimit = 2 * 1024 * 1024;

async function pipe(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

class TooLarge extends Error {}

// The inflated text, stopped as soon as it passes `limit` bytes: a small link
// can hold far more than the page could keep.
async function inflateText(bytes, limit) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  // Fatal: a text that is not UTF-8 was not made from an editor's song. The
  // byte-order mark stays, as the song's bytes.
  const decoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      await reader.cancel();
      throw new TooLarge();
    }
    parts.push(decoder.decode(value, { stream: true }));
  }
  parts.push(decoder.decode());
  return parts.join('');
}

export async function songToHash(song) {
  const packed = await pipe(new TextEncoder().encode(song), new CompressionStream('deflate-raw'));
  return '#' + key + toBase64Url(packed);
}

// What `hash` holds: null when it is no song link, else { song } or, for a
// link that cannot be read, { fault } with 'damaged' (not base64, not
// deflate, cut short or not UTF-8) or 'too large' (more than `limit` bytes,
// the most vorlo loads).
export async function songFromHash(hash, limit) {
  if (!hash.startsWith('#' + key)) return null;
  let packed;
  try {
    packed = fromBase64Url(hash.slice(1 + key.length));
  } catch {
    return { fault: 'damaged' };
  }
  try {
    return { song: await inflateText(packed, limit) };
  } catch (error) {
    return { fault: error instanceof TooLarge ? 'too large' : 'damaged' };
  }
}
