// The notes a pattern can name, lowest first, each with its name as the
// page writes it and the pitch vorlo plays for it, as the renderer tells
// them (see facts.js). Keys are numbered as on a MIDI keyboard: C0 is 12,
// C4 (middle C) 60, A4 69.
export class NoteTable {
  // `keys`: [{ name, pitch }], a key a semitone above the one before.
  constructor(keys) {
    this.keys = keys;
    this.lowestKey = 12;
    this.highestKey = this.lowestKey + keys.length - 1;
    this.middleC = this.lowestKey + keys.findIndex(({ name }) => name === 'C4');
  }

  keyName(key) { return this.keys[key - this.lowestKey].name; }
  isBlackKey(key) { return this.keyName(key).includes('#'); }
  pitchOf(key) { return this.keys[key - this.lowestKey].pitch; }

  // The key of a pitch vorlo plays: the one whose pitch is nearest.
  keyOfPitch(hz) {
    let low = 0;
    let high = this.keys.length - 1;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (this.keys[middle].pitch < hz) low = middle + 1;
      else high = middle;
    }
    if (low > 0 && hz / this.keys[low - 1].pitch < this.keys[low].pitch / hz) --low;
    return this.lowestKey + low;
  }
}
