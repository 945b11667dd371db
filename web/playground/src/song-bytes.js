// The song's text as the UTF-8 bytes of a song file. A lone surrogate (half
// of a UTF-16 pair, as a paste from some programs leaves) is no character,
// and no UTF-8 file holds it: such a text is refused with the place of the
// first one, rather than changed on its way to the checker or the renderer.

// { bytes }, or { refusal: { line, column, text } } with the place as the
// checker gives one (from 1, the column in characters) and what is wrong.
export function songBytes(text) {
  if (text.isWellFormed()) return { bytes: new TextEncoder().encode(text) };
  const lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/.exec(text);
  const before = text.slice(0, lone.index);
  const line = before.split('\n').length;
  const column = [...before.slice(before.lastIndexOf('\n') + 1)].length + 1;
  const unit = lone[0].charCodeAt(0).toString(16).toUpperCase();
  return {
    refusal: {
      line,
      column,
      text: `column ${column} holds U+${unit}, half of a character whose other half was lost ` +
        '(in a paste, say): no song file can hold it, so the song is neither checked nor ' +
        'rendered until it is deleted',
    },
  };
}
