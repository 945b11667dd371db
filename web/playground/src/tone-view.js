// The shape of each track's tone at one beat: a few cycles of its
// waveform, drawn from one period of it as the renderer makes it (before
// the fades; see facts.js), over one time window for every track, so a
// higher note shows more cycles in it.
import { theme, trackColour } from './theme.js';

// The raw waveform, from -1 to 1, `periods` after the note's start, from
// one period of it (`period`, its samples).
const waveValue = (period, periods) => period[Math.floor((periods - Math.floor(periods)) * period.length)];

// Draws `cycles` periods of the waveform into the box, as a line.
function drawWave(context, period, { x, y, width, height }, cycles) {
  const steps = Math.max(2, Math.round(width * 2));
  context.beginPath();
  for (let i = 0; i <= steps; ++i) {
    const px = x + (i / steps) * width;
    const py = y + height / 2 - (waveValue(period, (i / steps) * cycles) * (height - 4)) / 2;
    if (i === 0) context.moveTo(px, py);
    else context.lineTo(px, py);
  }
  context.stroke();
}

// The help's pictures: two cycles of each instrument; `waves` holds one
// period of each, by instrument name.
export function drawInstrumentPictures(canvases, waves) {
  for (const canvas of canvases) {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(canvas.clientWidth * ratio);
    canvas.height = Math.round(canvas.clientHeight * ratio);
    const context = canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    const colours = theme();
    context.strokeStyle = colours.text;
    context.lineWidth = 2 * colours.lineWidth;
    drawWave(context, waves.get(canvas.dataset.wave), { x: 2, y: 2, width: canvas.clientWidth - 4, height: canvas.clientHeight - 4 }, 2);
  }
}

export function drawTones(canvas, model, beat, { waves, entryAt }) {
  const colours = theme();
  const row = Math.round(Math.max(40, colours.fontSize * 3));
  canvas.style.height = `${Math.max(1, model.tracks.length) * row}px`;
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  const width = canvas.clientWidth;
  const labelWidth = Math.min(width / 2, Math.round(colours.fontSize * 14));

  const tones = model.tracks.map((track) => {
    const entry = track.entries[entryAt(track, beat)];
    return { track, entry, sounds: !!entry && entry.pitch !== null && !track.silent };
  });
  const lowest = Math.min(...tones.filter((tone) => tone.sounds).map((tone) => tone.entry.pitch));
  // Three periods of the lowest tone sounding at this beat.
  const span = Number.isFinite(lowest) ? 3 / lowest : 0;

  const described = [];
  tones.forEach(({ track, entry, sounds }, t) => {
    const y = t * row;
    context.fillStyle = t % 2 ? colours.whiteRow : colours.blackRow;
    context.fillRect(0, y, width, row);
    context.fillStyle = colours.grid;
    context.fillRect(labelWidth, y + row / 2, width - labelWidth, 1);
    const name = track.name || `track ${t + 1}`;
    const what = !entry || entry.pitch === null ? 'rest'
      : track.silent ? `silent (${track.instrument || 'no instrument'})`
      : `${entry.text} ${entry.pitch.toFixed(2)} Hz${entry.fallback ? ' (fallback)' : ''}`;
    described.push(`${name}, ${track.instrument || 'no instrument'}: ${what}`);
    context.fillStyle = trackColour(t);
    context.fillRect(0, y, 5, row);
    context.fillStyle = colours.text;
    context.textBaseline = 'middle';
    context.textAlign = 'left';
    context.font = `bold ${Math.round(colours.fontSize * 0.9)}px ${colours.font}`;
    context.fillText(`${name} · ${track.instrument || '(none)'}`, 10, y + row * 0.3, labelWidth - 14);
    context.font = `${Math.round(colours.fontSize * 0.85)}px ${colours.font}`;
    context.fillText(what, 10, y + row * 0.72, labelWidth - 14);
    if (!sounds) return;
    context.strokeStyle = trackColour(t);
    context.lineWidth = 2 * colours.lineWidth;
    drawWave(context, waves.get(track.waveform), { x: labelWidth, y: y + 3, width: width - labelWidth - 4, height: row - 6 },
      span * entry.pitch);
  });
  canvas.setAttribute('aria-label', `Tones at beat ${beat + 1}: ${described.join('; ') || 'no tracks'}`);
}
