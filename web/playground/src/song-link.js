// The song kept in the page's address: "#song=" and the song's UTF-8 text,
// deflated and in URL-safe base64, so a link shares it.
const key = 'song=';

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

export async function songToHash(song) {
  const packed = await pipe(new TextEncoder().encode(song), new CompressionStream('deflate-raw'));
  return '#' + key + toBase64Url(packed);
}

// The song in `hash`, or null when it holds none (or a damaged one).
export async function songFromHash(hash) {
  if (!hash.startsWith('#' + key)) return null;
  try {
    const bytes = await pipe(fromBase64Url(hash.slice(1 + key.length)), new DecompressionStream('deflate-raw'));
    return new TextDecoder().decode(bytes);
  } catch {
    return null;
  }
}
