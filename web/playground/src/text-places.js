// Offsets into the editor's text (UTF-16 code units) of the checker's
// places: lines and columns from 1, the column counting characters. Each
// line is scanned once, on its first place, for the characters that take
// two code units; a place on it then costs a binary search, so a song
// written on one long line has its many entries placed in linear time.

// `doc` is the editor's text: `lines`, `length` and `line(n)` giving
// `{ from, text }`. The offsets are clamped to the text and to each line.
export function placeOffsets(doc) {
  const lines = new Map();
  const lineOf = (number) => {
    let known = lines.get(number);
    if (!known) {
      const { from, text } = doc.line(number);
      // The character index of each character of two code units.
      const pairs = [];
      for (let unit = 0, character = 0; unit < text.length; ++unit, ++character) {
        if (text.codePointAt(unit) > 0xffff) {
          pairs.push(character);
          ++unit;
        }
      }
      known = { from, length: text.length, pairs: Int32Array.from(pairs) };
      lines.set(number, known);
    }
    return known;
  };
  return (line, column) => {
    if (line < 1) return 0;
    if (line > doc.lines) return doc.length;
    const { from, length, pairs } = lineOf(line);
    const before = Math.max(0, column - 1);
    // How many of the characters before the column take two code units.
    let low = 0;
    let high = pairs.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (pairs[middle] < before) low = middle + 1;
      else high = middle;
    }
    return from + Math.min(length, before + low);
  };
}
