// The page's address as the link of the song in the editor. It follows the
// editor a moment after typing stops (at once on a render), but a link the
// page cannot read stays untouched until the user changes the song, and a
// song whose link no browser would open is kept out of it, its file offered
// for sharing instead.
import { addressLimit, songFromHash, songToHash } from './song-link.js';

const mebibytes = (size) => `${Number((size / 1048576).toFixed(1))} MiB`;

// `onLinkOpened(song)` shows a song whose link the user put into the
// address; `notice`, `state` and `copyButton` are the page's elements for
// what the address holds; `songByteLimit` is the largest song vorlo loads.
export function songAddress({ editor, onLinkOpened, notice, state, copyButton, songByteLimit }) {
  const faultTexts = {
    damaged: "This link's song cannot be read: the link is damaged or cut short.",
    'too large': `This link's song is larger than ${mebibytes(songByteLimit)}, the most vorlo loads, ` +
      'so the page cannot open it.',
  };
  // The editor text that the address holds, or is kept for while it holds a
  // link the page cannot read; null when it holds no song.
  let keptFor = null;
  let timer = 0;
  let writing = Promise.resolve();
  let writes = 0;  // a write overtaken by a later one, or by a new link, is dropped
  let songFile = null;

  function show({ holds, text = '', file = null }) {
    copyButton.disabled = !holds;
    state.textContent = holds ? 'The address holds this song.' : '';
    notice.replaceChildren(text);
    notice.hidden = !text;
    if (songFile) URL.revokeObjectURL(songFile);
    songFile = null;
    if (file !== null) {
      songFile = URL.createObjectURL(new Blob([file], { type: 'application/yaml' }));
      const link = Object.assign(document.createElement('a'), { id: 'song-file', href: songFile, download: 'song.yaml' });
      link.textContent = 'Download song.yaml';
      notice.append(' ', link);
    }
  }

  const showFault = (fault) =>
    show({ holds: false, text: `${faultTexts[fault]} The link stays in the address until you change the song.` });

  async function write() {
    timer = 0;
    const text = editor.text();
    if (text === keptFor) return;
    const id = ++writes;
    const hash = await songToHash(text);
    if (id !== writes) return;
    keptFor = text;
    const page = location.href.split('#')[0];
    const length = page.length + hash.length;
    if (length <= addressLimit) {
      history.replaceState(null, '', hash);
      show({ holds: true });
      return;
    }
    // The address would hold a link that no browser opens again.
    history.replaceState(null, '', page);
    show({
      holds: false,
      text: `This song's link would be ${mebibytes(length)} long, more than the ${mebibytes(addressLimit)} ` +
        "a browser's address holds: it is too long to share, so the address holds no song. " +
        "Share the song's file instead:",
      file: text,
    });
  }

  function changed() {
    clearTimeout(timer);
    timer = setTimeout(() => { writing = write(); }, 300);
  }

  // Resolves once the address is up to date with the editor.
  function flush() {
    if (timer) {
      clearTimeout(timer);
      writing = write();
    }
    return writing;
  }

  // The user put a link into the address of the open page.
  window.addEventListener('hashchange', async () => {
    clearTimeout(timer);
    timer = 0;
    const id = ++writes;
    const link = await songFromHash(location.hash, songByteLimit);
    if (id !== writes) return;
    if (link === null) {
      keptFor = null;
      changed();
    } else if (link.fault) {
      keptFor = editor.text();
      showFault(link.fault);
    } else {
      keptFor = link.song;
      show({ holds: true });
      onLinkOpened(link.song);
    }
  });

  copyButton.addEventListener('click', async () => {
    await flush();
    if (copyButton.disabled) return;
    try {
      await navigator.clipboard.writeText(location.href);
      state.textContent = 'Link copied: the address holds this song.';
    } catch {
      state.textContent = 'The browser did not let the page copy: copy the address from its bar.';
    }
  });

  return {
    changed,
    flush,
    // The song for the editor as the page opens: the address's, or
    // `fallback` when it holds none the page can read.
    async start(fallback) {
      const link = await songFromHash(location.hash, songByteLimit);
      if (link?.fault) showFault(link.fault);
      else if (link) show({ holds: true });
      const song = link?.song ?? fallback;
      if (link) keptFor = song;
      return { song, fromLink: link?.song !== undefined };
    },
  };
}
