// The pictures of a render: the waveform of the mix and a piano-roll of the
// tracks' notes, drawn to the canvases' own width.
export const trackColours = ['#2563eb', '#dc2626', '#16a34a', '#9333ea', '#ea580c', '#0891b2',
  '#be185d', '#4d7c0f'];

function fitCanvas(canvas) {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  return context;
}

// Each column shows the lowest and highest sample, of either channel, in
// its share of the mix.
export function drawWaveform(canvas, samples) {
  const context = fitCanvas(canvas);
  const { width, height } = canvas;
  const middle = height / 2;
  context.fillStyle = '#94a3b8';
  context.fillRect(0, middle, width, 1);
  if (samples.length === 0) return;
  context.fillStyle = '#2563eb';
  const frames = samples.length / 2;
  for (let x = 0; x < width; ++x) {
    const begin = Math.floor((x * frames) / width) * 2;
    const end = Math.max(begin + 2, Math.floor(((x + 1) * frames) / width) * 2);
    let low = 0;
    let high = 0;
    for (let i = begin; i < end && i < samples.length; ++i) {
      if (samples[i] < low) low = samples[i];
      if (samples[i] > high) high = samples[i];
    }
    const top = middle - (high / 32768) * middle;
    const bottom = middle - (low / 32768) * middle;
    context.fillRect(x, top, 1, Math.max(1, bottom - top));
  }
}

// Beats run left to right and pitch bottom to top (in semitones); each
// track has its colour. `summary` comes from the WebAssembly module.
export function drawPianoRoll(canvas, summary) {
  const context = fitCanvas(canvas);
  const { width, height } = canvas;
  const beats = summary.beats;
  if (!(beats > 0)) return;
  const semitone = (freq) => 12 * Math.log2(freq / 440) + 69;
  const notes = [];
  summary.tracks.forEach((track, t) => {
    const entries = track.pitches.length;
    if (entries === 0) return;
    const last = track.loop ? beats : Math.min(beats, entries);
    // A long song's beats outnumber the columns; a column shows one beat each.
    const step = Math.max(1, Math.floor(last / width));
    for (let beat = 0; beat < last; beat += step) {
      const freq = track.pitches[beat % entries];
      if (freq > 0) notes.push({ t, beat, pitch: semitone(freq) });
    }
  });
  if (notes.length === 0) return;
  let low = Infinity;
  let high = -Infinity;
  for (const { pitch } of notes) {
    low = Math.min(low, pitch - 1);
    high = Math.max(high, pitch + 1);
  }
  const rowHeight = Math.max(2, Math.min(12, height / (high - low)));
  const beatWidth = width / beats;
  context.fillStyle = '#eef2f7';
  for (let beat = 0; beat < beats && beatWidth >= 4; beat += 4) {
    context.fillRect(beat * beatWidth, 0, 1, height);
  }
  for (const { t, beat, pitch } of notes) {
    context.fillStyle = trackColours[t % trackColours.length];
    const y = height - ((pitch - low) / (high - low)) * (height - rowHeight) - rowHeight;
    context.fillRect(beat * beatWidth + 0.5, y, Math.max(1, beatWidth - 1), rowHeight);
  }
}
