// A canvas that shows a window onto a wider picture: the scroller's spacer
// is as wide as the whole picture, and the canvas sticks in view while it
// scrolls, so only the visible part is ever drawn (a canvas many beats wide
// would pass the browser's size limit).
export class ScrollCanvas {
  constructor(scroller, draw) {
    this.scroller = scroller;
    this.canvas = scroller.querySelector('canvas');
    this.spacer = scroller.querySelector('.spacer');
    this.draw = draw;
    scroller.addEventListener('scroll', () => this.redraw(), { passive: true });
  }

  get left() { return this.scroller.scrollLeft; }
  get width() { return this.canvas.clientWidth; }

  setContentWidth(width) {
    this.spacer.style.width = `${Math.ceil(width)}px`;
  }

  // Brings the picture's x (in CSS pixels) into view when it has left it,
  // with `margin` of the view to spare on each side.
  keepInView(x, margin = 0) {
    const { scrollLeft, clientWidth } = this.scroller;
    if (x < scrollLeft + margin || x > scrollLeft + clientWidth - margin) {
      this.scroller.scrollLeft = Math.max(0, x - margin);
    }
  }

  // A context in CSS pixels on a backing store of the device's pixels.
  context() {
    const ratio = window.devicePixelRatio || 1;
    const { canvas } = this;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const context = canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, canvas.clientWidth, canvas.clientHeight);
    return context;
  }

  redraw() { this.draw(); }
}
