// The colours of the canvases, from the page's style sheet, so that the
// presentation mode's contrast reaches the pictures too.
// The style sheet names the tracks' colours --track-1 to --track-8; later
// tracks take them again in turn.
const kTrackColours = 8;

export const trackColour = (index) =>
  getComputedStyle(document.body).getPropertyValue(`--track-${(index % kTrackColours) + 1}`).trim();

export function theme() {
  const style = getComputedStyle(document.body);
  const read = (name) => style.getPropertyValue(name).trim();
  return {
    font: read('font-family'),
    fontSize: parseFloat(style.fontSize),
    text: read('--canvas-text'),
    background: read('--canvas-background'),
    whiteRow: read('--roll-white-row'),
    blackRow: read('--roll-black-row'),
    grid: read('--canvas-grid'),
    barLine: read('--canvas-bar'),
    middleC: read('--roll-middle-c'),
    playhead: read('--playhead'),
    mixLeft: read('--mix-left'),
    mixRight: read('--mix-right'),
    fault: read('--fault'),
    keyWhite: read('--key-white'),
    keyBlack: read('--key-black'),
    noteLabel: read('--note-label'),
    lineWidth: parseFloat(read('--canvas-line')) || 1,
  };
}
