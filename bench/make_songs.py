#!/usr/bin/env python3
"""Writes the benchmark songs as song files and prints the frames of each.

Every song is looping eight-note tracks over the four waveforms, panned
evenly from left to right; they differ in tracks, minutes and tempo:

  medium    16 tracks x 10 minutes  (many tracks per frame)
  large     64 tracks x 30 minutes  (the additions under the mix lock dominate)
  long       4 tracks x 3 hours     (few tracks, a mix of 7.1 GiB)
  frac128   16 tracks x 10 minutes at 128 BPM (20671.875 frames a beat: slots
                                    of two lengths)
  short600  16 tracks x 10 minutes at 600 BPM (beats of 4410 frames, taken two
                                    at a time: five times the notes of medium)
  wide200  200 tracks x 2 minutes   (the most tracks a frame, few frames)
  solo1h     1 track  x 1 hour      (one track, a mix of 2.4 GiB)

All at 120 BPM but where a tempo is named.

usage: bench/make_songs.py --out DIR [SONG ...]
"""
import argparse
import os

SAMPLE_RATE = 44100.0
# name: (tracks, minutes, BPM)
SHAPES = {
    "medium": (16, 10, 120),
    "large": (64, 30, 120),
    "long": (4, 180, 120),
    "frac128": (16, 10, 128),
    "short600": (16, 10, 600),
    "wide200": (200, 2, 120),
    "solo1h": (1, 60, 120),
}
WAVEFORMS = ["sine", "square", "saw", "triangle"]
PATTERNS = [
    "C4 E4 G4 C5 G4 E4 D4 B3",
    "C2 C2 G2 G2 A2 A2 F2 G2",
    "E5 D5 C5 B4 A4 G4 F4 E4",
    "G3 B3 D4 F#4 A4 F#4 D4 B3",
    "A3 C4 E4 A4 G#4 E4 C4 A3",
    "D3 F3 A3 C4 D4 C4 A3 F3",
    "F5 A5 C6 A5 G5 E5 C5 E5",
    "B1 B1 E2 E2 F#2 F#2 B2 A2",
]


def bars(name):
    return SHAPES[name][1] * SHAPES[name][2] // 4


def frames(name):
    """The renderer's frame count: beats x (60 / BPM x rate), truncated."""
    return int(float(bars(name) * 4) * ((60.0 / SHAPES[name][2]) * SAMPLE_RATE))


def song_text(name):
    tracks = SHAPES[name][0]
    lines = ["name: Bench %s" % name, "bpm: %d" % SHAPES[name][2], "length: %d" % bars(name),
             "volume: 1.0", "tracks:"]
    for k in range(tracks):
        volume = round(0.3 + 0.5 * ((k * 37) % 11) / 10, 3)
        pan = round(-0.9 + 1.8 * k / (tracks - 1), 4) if tracks > 1 else 0.0
        lines += ["  - name: t%02d" % k,
                  "    instrument: %s" % WAVEFORMS[k % len(WAVEFORMS)],
                  "    volume: %r" % volume,
                  "    pan: %r" % pan,
                  "    pattern: [%s]" % ", ".join(PATTERNS[k % len(PATTERNS)].split()),
                  "    loop: true"]
    return "\n".join(lines) + "\n"


def write_songs(out, names):
    """Writes NAME.yaml into `out` for each name; returns {name: path}."""
    os.makedirs(out, exist_ok=True)
    paths = {}
    for name in names:
        paths[name] = os.path.join(out, name + ".yaml")
        with open(paths[name], "w") as song:
            song.write(song_text(name))
    return paths


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("songs", nargs="*", default=list(SHAPES))
    args = ap.parse_args()
    unknown = [name for name in args.songs if name not in SHAPES]
    if unknown:
        ap.error("unknown song %s (have: %s)" % (", ".join(unknown), ", ".join(SHAPES)))
    for name, path in write_songs(args.out, args.songs).items():
        print("%-8s %4d tracks %11d frames  %s" % (name, SHAPES[name][0], frames(name), path))


if __name__ == "__main__":
    main()
