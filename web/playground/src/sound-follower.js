// Keeps the sound in step with the text. A song small enough is rendered
// again whenever the checker has read a change, so what plays is what the
// editor holds; a larger one only when asked (Render), its old sound
// marked out of date meanwhile.
// How much a render has to do: each track's notes over every frame, and the
// mix, its WAV file and the player's decoding over every frame once more.
const renderWork = (model) => model.frames * (model.tracks.length + 1);

// The most work rendered at each change: sixteen tracks for two minutes.
// The WebAssembly render of such a song takes about half a second on a
// desktop (docs/performance.md), short enough to follow a pause in typing;
// a larger one would keep the worker busy past the next keystrokes.
const liveWorkLimit = (sampleRate) => (16 + 1) * 2 * 60 * sampleRate;

// `renderer`: render(song); `sound`: the SoundView; `address` is flushed on
// each render, so the link of what was rendered is in the address.
export function followSound({ renderer, sound, editor, address, sampleRate }) {
  let requested = null;
  const waiting = [];
  const settle = () => {
    for (const resolve of waiting.splice(0)) resolve();
  };

  // Resolves when this render, or one that overtook it, is shown.
  function render() {
    requested = editor.text();
    sound.rendering();
    renderer.render(requested);
    address.flush();
    return new Promise((resolve) => waiting.push(resolve));
  }

  return {
    render,
    changed: (text) => sound.follow(text),
    // The checker's model of `text`, which the editor holds now.
    checked(text, model) {
      if (text !== requested && renderWork(model) <= liveWorkLimit(sampleRate)) render();
    },
    shown(result) {
      sound.show(result);
      settle();
    },
    failed(why) {
      requested = null;
      sound.workerStopped(why);
      settle();
    },
  };
}
