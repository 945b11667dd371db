// The colours of the canvases, from the page's style sheet, so that the
// presentation mode's contrast reaches the pictures too.
export const trackColours = ['#2563eb', '#dc2626', '#16a34a', '#9333ea', '#ea580c', '#0891b2',
  '#be185d', '#4d7c0f'];

export const trackColour = (index) => trackColours[index % trackColours.length];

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
    lineWidth: parseFloat(read('--canvas-line')) || 1,
  };
}
