// Keeps the sound in step with the text. A song of up to `liveFrameLimit`
// frames is rendered again whenever the checker has read a change, so what
// plays is what the editor holds; a longer one only when asked (Render),
// its old sound marked out of date meanwhile.
import { sampleRate } from './limits.js';

// Two minutes of sound: the WebAssembly render of such a song, with its WAV
// handed to the player, takes well under a second, short enough to follow
// a pause in typing; a longer song would keep the worker busy past the
// next keystroke.
export const liveFrameLimit = 2 * 60 * sampleRate;

// `renderer`: render(song); `sound`: the SoundView; `address` is flushed on
// each render, so the link of what was rendered is in the address.
export function followSound({ renderer, sound, editor, address }) {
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
      if (text !== requested && model.frames <= liveFrameLimit) render();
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
