// The mix, zoomable, the left channel above the right: at the widest each
// pixel column shows the envelope of a channel, its lowest and highest
// sample in that share of the song; zoomed in to a few frames a pixel, each
// channel is drawn as a line through its samples, so the shapes of the
// waveforms show. A playhead marks where the sound is; a click moves the
// player there.
import { ScrollCanvas } from './scroll-canvas.js';
import { theme } from './theme.js';

const maximumZoom = 2 ** 16;

export class MixView {
  constructor(scroller, { sampleRate, onZoom, onSeek }) {
    this.sampleRate = sampleRate;
    this.view = new ScrollCanvas(scroller, () => this.draw());
    this.canvas = this.view.canvas;
    this.onZoom = onZoom;
    this.samples = new Int16Array(0);
    this.zoom = 1;
    this.playhead = null;
    this.picture = null;
    this.pictureKey = '';
    // A click puts the player there.
    this.canvas.addEventListener('click', (event) => {
      if (this.frames === 0) return;
      const frame = ((this.view.left + event.offsetX) / (this.view.width * this.zoom)) * this.frames;
      onSeek(Math.max(0, frame) / this.sampleRate);
    });
    this.canvas.addEventListener('wheel', (event) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      this.setZoom(event.deltaY < 0 ? this.zoom * 2 : this.zoom / 2, event.offsetX);
    }, { passive: false });
  }

  get frames() { return this.samples.length / 2; }

  setSamples(samples) {
    this.samples = samples;
    this.pictureKey = '';
    this.setZoom(1);
  }

  // Zooms about the picture's point under `anchorX` of the view (its
  // middle when not given).
  setZoom(zoom, anchorX = this.view.width / 2) {
    const width = this.view.width;
    const old = this.zoom;
    this.zoom = Math.max(1, Math.min(maximumZoom, zoom));
    this.view.setContentWidth(width * this.zoom);
    const at = (this.view.left + anchorX) / old;
    this.view.scroller.scrollLeft = Math.max(0, at * this.zoom - anchorX);
    this.onZoom(this.zoom);
    this.draw();
  }

  // `seconds` into the song, or null when nothing plays.
  setPlayhead(seconds) {
    this.playhead = seconds;
    if (seconds !== null) this.view.keepInView(this.xOfFrame(seconds * this.sampleRate) + this.view.left, 30);
    this.draw();
  }

  // The view's x of a frame (CSS pixels).
  xOfFrame(frame) {
    return (frame / Math.max(1, this.frames)) * this.view.width * this.zoom - this.view.left;
  }

  draw() {
    const context = this.view.context();
    const width = this.view.width;
    const height = this.canvas.clientHeight;
    const key = `${this.zoom}:${this.view.left}:${width}:${height}:${this.samples.length}:${document.body.className}`;
    if (key !== this.pictureKey) {
      this.picture = this.paint(width, height);
      this.pictureKey = key;
    }
    context.drawImage(this.picture, 0, 0, width, height);
    if (this.playhead !== null) {
      const { playhead, lineWidth } = theme();
      context.fillStyle = playhead;
      context.fillRect(this.xOfFrame(this.playhead * this.sampleRate) - 1, 0, 2 * lineWidth + 1, height);
    }
  }

  paint(width, height) {
    const ratio = window.devicePixelRatio || 1;
    const picture = document.createElement('canvas');
    picture.width = Math.max(1, Math.round(width * ratio));
    picture.height = Math.max(1, Math.round(height * ratio));
    const context = picture.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    const colours = theme();
    const frames = this.frames;
    const perPixel = frames / (width * this.zoom);
    const firstFrame = (this.view.left / (width * this.zoom)) * frames;
    // What the picture shows, for the page's tests: the frame at its left
    // edge, frames a pixel, and each lane's middle and half height.
    this.canvas.dataset.view = [firstFrame, perPixel].join(' ');
    this.canvas.dataset.lanes = lanes(height).map(({ middle, half }) => `${middle} ${half}`).join(' ');
    for (const [channel, { middle, half }] of lanes(height).entries()) {
      const colour = channel === 0 ? colours.mixLeft : colours.mixRight;
      context.fillStyle = colours.grid;
      context.fillRect(0, middle, width, 1);
      context.fillStyle = colour;
      context.font = `bold ${Math.round(colours.fontSize * 0.75)}px ${colours.font}`;
      context.textBaseline = 'top';
      context.fillText(channel === 0 ? 'L' : 'R', 3, middle - half + 2);
      if (frames === 0) continue;
      const yOf = (value) => middle - (value / 32768) * half;
      if (perPixel > linesUpTo) {
        this.paintEnvelope(context, channel, { width, perPixel, firstFrame, yOf, colour });
      } else {
        this.paintLine(context, channel, { width, perPixel, firstFrame, yOf, colour, lineWidth: colours.lineWidth });
      }
    }
    return picture;
  }

  // Each pixel column from the lowest to the highest sample of the channel
  // in its share of the song.
  paintEnvelope(context, channel, { width, perPixel, firstFrame, yOf, colour }) {
    const { samples, frames } = this;
    context.fillStyle = colour;
    for (let x = 0; x < width; ++x) {
      const begin = Math.floor(firstFrame + x * perPixel);
      const end = Math.min(frames, Math.max(begin + 1, Math.floor(firstFrame + (x + 1) * perPixel)));
      let lowest = 0;
      let highest = 0;
      for (let i = begin * 2 + channel; i < end * 2; i += 2) {
        if (samples[i] < lowest) lowest = samples[i];
        if (samples[i] > highest) highest = samples[i];
      }
      const top = yOf(highest);
      context.fillRect(x, top, 1, Math.max(1, yOf(lowest) - top));
    }
  }

  // A line through the channel's samples.
  paintLine(context, channel, { width, perPixel, firstFrame, yOf, colour, lineWidth }) {
    const { samples, frames } = this;
    context.strokeStyle = colour;
    context.lineWidth = 1.5 * lineWidth;
    context.lineJoin = 'round';
    context.beginPath();
    const begin = Math.max(0, Math.floor(firstFrame));
    const end = Math.min(frames, Math.ceil(firstFrame + width * perPixel) + 1);
    for (let frame = begin; frame < end; ++frame) {
      const x = (frame - firstFrame) / perPixel;
      const y = yOf(samples[frame * 2 + channel]);
      if (frame === begin) context.moveTo(x, y);
      else context.lineTo(x, y);
    }
    context.stroke();
  }
}

// Up to this many frames a pixel, each channel is drawn as a line through
// its samples; a tone's period (40 to 700 frames for the notes of most
// songs) then spans a few pixels or more, so its waveform shows. Past it
// the samples of a pixel would draw over each other, and the envelope is
// drawn instead.
const linesUpTo = 16;

// The left channel above, the right below, each in half of the height.
function lanes(height) {
  const half = height / 4;
  return [{ middle: half, half: half - 2 }, { middle: 3 * half, half: half - 2 }];
}
