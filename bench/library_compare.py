#!/usr/bin/env python3
"""Times a render into memory through libvorlo against vorlo writing the same
song to /dev/shm, and measures the stream's peak memory.

The two run in turn (which goes first alternates), --runs times each; the
medians of the wall time and of the peak memory (/usr/bin/time) are printed,
with the bound the library's render should keep: the whole mix (16 bytes a
frame) plus the result (4 bytes a frame) and 64 MiB for the rest of the
process. The stream renders each --stream-songs song once and prints its
peak.

usage: bench/library_compare.py [--build DIR] [--runs N] [--stream-songs NAME ...] [SONG]
"""
import argparse
import os
import shutil
import statistics
import tempfile

import make_songs
from compare import MIB, timed

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("song", nargs="?", default="medium")
    ap.add_argument("--build", default=os.path.join(REPO, "build", "bench"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--stream-songs", nargs="*", default=["medium", "long"])
    args = ap.parse_args()

    vorlo = os.path.join(args.build, "vorlo")
    library = os.path.join(args.build, "bench", "library_render")
    work = tempfile.mkdtemp(prefix="vorlo-library-", dir="/dev/shm")
    try:
        songs = make_songs.write_songs(os.path.join(work, "songs"),
                                       sorted({args.song, *args.stream_songs}))
        out = os.path.join(work, "out")
        runs = {"vorlo to /dev/shm": [], "library into memory": []}
        commands = {"vorlo to /dev/shm": [vorlo, "-input", songs[args.song], "-output", out],
                    "library into memory": [library, songs[args.song]]}
        for run in range(args.runs):
            order = list(commands) if run % 2 == 0 else list(reversed(commands))
            for label in order:
                shutil.rmtree(out, ignore_errors=True)
                runs[label].append(timed(commands[label]))
        frames = make_songs.frames(args.song)
        print("%s: %d frames, %d runs each" % (args.song, frames, args.runs))
        for label, times in runs.items():
            print("  %-22s wall %.3f s  cpu %.3f s  peak %.0f MiB" % (
                label, statistics.median(t[0] for t in times), statistics.median(t[1] for t in times),
                statistics.median(t[2] for t in times) / 1024))
        print("  bound for the library: %.0f MiB (mix, result and 64 MiB)" % ((20 * frames) / MIB + 64))
        for name in args.stream_songs:
            wall, cpu, peak = timed([library, "--stream", songs[name]])
            print("stream of %s (%d frames): wall %.3f s  cpu %.3f s  peak %.0f MiB" % (
                name, make_songs.frames(name), wall, cpu, peak / 1024))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
