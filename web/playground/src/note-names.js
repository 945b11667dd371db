// Names of the piano keys the roll shows, by MIDI number (C4 = 60, A4 =
// 69), and the row of a pitch. The written names are the ones vorlo reads:
// an upper-case letter, "#" for a sharp, one octave digit.
const letters = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

// The notes a pattern entry can name: C0 to B9.
export const lowestKey = 12;
export const highestKey = 131;
export const middleC = 60;

export const keyName = (key) => letters[key % 12] + String(Math.floor(key / 12) - 1);
export const isBlackKey = (key) => letters[key % 12].length === 2;

// vorlo's note table is rounded to hundredths of a hertz, so its pitches
// sit within a few cents of the tempered ones and round to their keys.
export const keyOfPitch = (hz) => Math.round(12 * Math.log2(hz / 440) + 69);
