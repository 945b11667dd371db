// What the page shows of a render: the player, the download link, vorlo's
// log, the faults of a song that did not load, a notice for a song the
// page cannot render, the status and the mix. A sound of an earlier text
// than the editor's is marked out of date (the page's `data-sound`), so
// nothing passes it off as the song on screen.
import { frameLimit } from './limits.js';
import { logLines } from './log.js';
import { wavSamples } from './wav.js';

export class SoundView {
  // `elements`: player, download, log, faults, notice, status.
  // `onFollow(state)` is told when the sound becomes current, out of date
  // or none.
  constructor({ elements, editor, mix, sampleRate, onFollow }) {
    Object.assign(this, elements);
    this.sampleRate = sampleRate;
    this.editor = editor;
    this.mix = mix;
    this.onFollow = onFollow;
    this.wavUrl = null;
    this.song = null;  // the text the sound shown is of
  }

  rendering() {
    this.status.textContent = 'Rendering…';
    document.body.dataset.state = 'rendering';
  }

  // Whether the sound shown is of `text`, the editor's song now.
  follow(text) {
    const state = this.song === null ? 'none' : this.song === text ? 'current' : 'stale';
    if (document.body.dataset.sound === state) return;
    document.body.dataset.sound = state;
    this.onFollow(state);
  }

  clear() {
    this.player.hidden = true;
    // The player empties, and the playhead goes with its sound.
    this.player.removeAttribute('src');
    this.player.load();
    this.download.hidden = true;
    if (this.wavUrl) URL.revokeObjectURL(this.wavUrl);
    this.wavUrl = null;
    this.mix.setSamples(new Int16Array(0));
  }

  showNotice(text) {
    this.notice.textContent = text;
    this.notice.hidden = !text;
  }

  showLog(log, failed) {
    this.log.replaceChildren();
    for (const line of logLines(log, failed)) {
      const node = document.createElement('span');
      if (line.fatal) node.className = 'fatal';
      node.textContent = line.text;
      this.log.append(node, '\n');
    }
  }

  // The errors of the checker's report of the rendered song, each leading
  // to its line, which the editor marks.
  showFaults(checked) {
    const faults = (checked?.diagnostics ?? []).filter((d) => d.severity === 'error' && d.line !== null);
    this.faults.replaceChildren(...faults.map(({ line, text }) => {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.className = 'fault';
      link.dataset.line = String(line);
      link.title = `Go to line ${line}`;
      link.textContent = `line ${line}: ${text}`;
      link.addEventListener('click', () => this.editor.goToLine(line));
      item.append(link);
      return item;
    }));
    this.faults.hidden = faults.length === 0;
    this.editor.markFaultLines(faults.map(({ line }) => line));
  }

  // A render's result, for the song text `result.song`.
  show(result) {
    this.clear();
    this.song = result.song;
    this.showFaults(result.checked);
    this.showNotice('');
    this.showLog(result.log ?? '', result.status !== 0);
    if (result.unwritable) {
      const { line, text } = result.unwritable;
      this.showNotice(`The song cannot be rendered: on line ${line}, ${text}.`);
      this.status.textContent = 'Failed';
    } else if (result.refused) {
      const { frames } = result.checked.song;
      const minutes = (count) => (count / this.sampleRate / 60).toFixed(1);
      this.showNotice(
        `This song is ${minutes(frames)} minutes long ` +
          `(${frames.toLocaleString('en')} frames), more than the browser's memory ` +
          `holds for it: the playground renders at most ${minutes(frameLimit)} minutes ` +
          `(${frameLimit.toLocaleString('en')} frames). Render it with vorlo on the command line.`,
      );
      this.status.textContent = 'Too long for the browser';
    } else if (result.crashed) {
      this.showLog(result.log, true);
      this.stopped(result.crashed);
    } else if (result.status !== 0 || !result.wav) {
      this.status.textContent = `Failed (exit status ${result.status})`;
    } else {
      this.wavUrl = URL.createObjectURL(new Blob([result.wav], { type: 'audio/wav' }));
      this.player.src = this.wavUrl;
      this.player.hidden = false;
      this.download.href = this.wavUrl;
      this.download.download = result.fileName;
      this.download.textContent = `Download ${result.fileName}`;
      this.download.hidden = false;
      this.mix.setSamples(wavSamples(result.wav));
      this.status.textContent = `Rendered in ${(result.milliseconds / 1000).toFixed(2)} s`;
    }
    this.follow(this.editor.text());
    document.body.dataset.state = 'done';
  }

  // The worker itself stopped, with no answer for any song.
  workerStopped(why) {
    this.clear();
    this.song = null;
    this.showFaults(null);
    this.showLog('', false);
    this.stopped(why);
    this.follow(this.editor.text());
    document.body.dataset.state = 'done';
  }

  // The render stopped short of an answer (the machine failed).
  stopped(why) {
    this.showNotice(`The render stopped: ${why}. The song may need more memory than the browser gives this page.`);
    this.status.textContent = 'Failed';
  }
}
