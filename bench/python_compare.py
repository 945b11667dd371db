#!/usr/bin/python3
"""Times a song rendered into a numpy array through the Python module against
the C library's own render into memory, and compares their peak memory.

Time: one process alternates the two, pair by pair (the first of each pair
taking turns): the library's render is vorlo_song_load_text and
vorlo_render called through ctypes, the module's is vorlo.render of the same
text; each is timed around the call. Memory: each side renders once in a
process of its own, both importing numpy, so that the interpreter's own
memory is the same in both, and /usr/bin/time gives each peak. Printed: the
medians, their ratio and the module's extra memory per frame.

usage: bench/python_compare.py [--build DIR] [--runs N] [--song NAME]
  --build  the bench (or release) build with the module (default build/bench)
  --runs   pairs timed, and processes run for each side's memory (default 9)
  --song   a benchmark song of make_songs.py (default medium)
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

import make_songs

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SETUP = """
import ctypes, sys, time
import numpy
import vorlo
library = ctypes.CDLL(sys.argv[2])
text = open(sys.argv[1], encoding="utf-8").read()
encoded = text.encode()


def by_library():
    song, audio = ctypes.c_void_p(), ctypes.c_void_p()
    start = time.perf_counter()
    library.vorlo_song_load_text(None, encoded, ctypes.c_size_t(len(encoded)), b"song.yaml", ctypes.byref(song))
    status = library.vorlo_render(None, song, ctypes.byref(audio))
    seconds = time.perf_counter() - start
    assert status == 0, status
    library.vorlo_audio_free(audio)
    library.vorlo_song_free(song)
    return seconds


def by_module():
    start = time.perf_counter()
    samples = vorlo.render(text).samples
    seconds = time.perf_counter() - start
    del samples
    return seconds
"""

TIMES = SETUP + """
runs = int(sys.argv[3])
for turn in range(runs):
    first, second = (by_library, by_module) if turn % 2 == 0 else (by_module, by_library)
    times = {first.__name__: first(), second.__name__: second()}
    print(times["by_library"], times["by_module"])
"""


def python(script, song, library, build, *arguments, timed=False):
    """The output of /usr/bin/python3 running `script`, and its peak KiB when timed."""
    environment = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
    command = ["/usr/bin/python3", "-c", script, song, library, *arguments]
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        if timed:
            command = ["/usr/bin/time", "-q", "-f", "%M", "-o", report.name] + command
        done = subprocess.run(command, env=environment, capture_output=True, text=True, check=True)
        peak = int(report.read().split()[-1]) if timed else None
    return done.stdout, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(REPO, "build/bench"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--song", default="medium", choices=sorted(make_songs.SHAPES))
    args = parser.parse_args()
    library = os.path.join(args.build, "lib/api/libvorlo.so.0")
    with tempfile.TemporaryDirectory() as work:
        song = make_songs.write_songs(work, [args.song])[args.song]
        output, _ = python(TIMES, song, library, args.build, str(args.runs))
        pairs = [tuple(map(float, line.split())) for line in output.splitlines()]
        peaks = {"library": [], "module": []}
        for turn in range(args.runs):
            for side in (["library", "module"] if turn % 2 == 0 else ["module", "library"]):
                peaks[side].append(python(SETUP + f"by_{side}()", song, library, args.build, timed=True)[1])
    frames = make_songs.frames(args.song)
    library_time = statistics.median(pair[0] for pair in pairs)
    module_time = statistics.median(pair[1] for pair in pairs)
    library_peak, module_peak = statistics.median(peaks["library"]), statistics.median(peaks["module"])
    print(f"library  {library_time:.3f} s  {library_peak / 1024:.1f} MiB peak")
    print(f"module   {module_time:.3f} s  {module_peak / 1024:.1f} MiB peak")
    print(f"module/library time: {module_time / library_time:.3f} "
          f"(median of the pairs' ratios {statistics.median(m / l for l, m in pairs):.3f})")
    print(f"module's extra memory: {(module_peak - library_peak) * 1024 / frames:.2f} bytes a frame "
          f"over {frames} frames")


if __name__ == "__main__":
    sys.exit(main())
