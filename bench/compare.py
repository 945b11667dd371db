#!/usr/bin/env python3
"""Times vorlo on the benchmark songs, against another build or beside sox and csound.

Each song (written by make_songs.py beside this script) is rendered --runs
times; the medians of the wall times are printed and the peak memory (largest
process, from /usr/bin/time) is checked against the mix buffer plus 64 MiB.

  --against PATH  also times a second vorlo build, run by run in turn with
                  the first (which goes first alternates), and prints the
                  difference of the medians and whether the WAV files match
                  byte for byte.
  --cores         also renders on one core (taskset) and prints the scaling.
  --peers         also times sox and csound (--peer-runs times, in turn with
                  vorlo's runs) when installed; their inputs come from
                  peers.py in --bench-dir (default: ../shared/bench beside
                  the repository).

usage: bench/compare.py [--vorlo PATH] [--against PATH] [--work DIR] [--runs N]
                        [--cores] [--peers [--bench-dir DIR] [--peer-runs N]] [SONG ...]
"""
import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

import make_songs

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIB = 1 << 20


def timed(command):
    """(wall seconds, peak KiB of the largest process) of one run."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        subprocess.run(["/usr/bin/time", "-q", "-f", "%e %M", "-o", report.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        wall, peak = report.read().split()[-2:]
    return float(wall), int(peak)


def fresh(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)


def render(vorlo, song, out_dir):
    fresh(out_dir)
    return timed([vorlo, "--input", song, "--output", out_dir])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("songs", nargs="*", default=list(make_songs.SHAPES))
    ap.add_argument("--vorlo", default=os.path.join(REPO, "build", "bench", "vorlo"))
    ap.add_argument("--against", help="a second vorlo build, timed in turn with the first")
    ap.add_argument("--work", help="scratch directory (default: under /dev/shm when present)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--cores", action="store_true", help="also render on one core")
    ap.add_argument("--peers", action="store_true", help="also time sox and csound")
    ap.add_argument("--bench-dir", default=os.path.join(os.path.dirname(REPO), "shared", "bench"))
    ap.add_argument("--peer-runs", type=int, default=1)
    args = ap.parse_args()

    work = args.work or tempfile.mkdtemp(
        prefix="vorlo-compare-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    songs = make_songs.write_songs(os.path.join(work, "songs"), args.songs)
    out_dirs = [os.path.join(work, "out"), os.path.join(work, "out-against")]
    peers = []
    if args.peers and shutil.which("sox") and shutil.which("csound"):
        peers = ["sox", "csound"]

    print("cores: %d; scratch: %s" % (len(os.sched_getaffinity(0)), work))
    header = "%-7s %11s %9s %9s %8s" % ("song", "frames", "vorlo s", "peak MiB", "bound")
    if args.against:
        header += " %9s %9s %8s %6s" % ("other s", "peak MiB", "diff", "bytes")
    for peer in peers:
        header += " %9s %7s" % (peer + " s", "ratio")
    if args.cores:
        header += " %9s %7s" % ("1-core s", "scaling")
    print(header)

    for name in args.songs:
        frames = make_songs.frames(name)
        bound_mib = 16 * frames / MIB + 64
        builds = [args.vorlo] + ([args.against] if args.against else [])
        times = [[] for _ in builds]
        peaks = [[] for _ in builds]
        peer_times = {peer: [] for peer in peers}
        peer_dir = os.path.join(work, "peers", name)
        if peers:
            subprocess.run([sys.executable, os.path.join(args.bench_dir, "peers.py"), name,
                            "--out", peer_dir], check=True, stdout=subprocess.DEVNULL)
        peer_commands = {
            "sox": ["sh", os.path.join(peer_dir, "sox", "run.sh"), os.path.join(work, "sox.wav")],
            "csound": ["csound", "-o", os.path.join(work, "csound.wav"),
                       os.path.join(peer_dir, "csound", "song.csd")],
        }
        same_bytes = True
        for run in range(args.runs):
            order = list(range(len(builds)))
            if run % 2 == 1:
                order.reverse()
            for b in order:
                wall, peak = render(builds[b], songs[name], out_dirs[b])
                times[b].append(wall)
                peaks[b].append(peak)
            if args.against:
                wav = os.listdir(out_dirs[0])[0]
                same_bytes &= filecmp.cmp(os.path.join(out_dirs[0], wav),
                                          os.path.join(out_dirs[1], wav), shallow=False)
                fresh(out_dirs[1])
            fresh(out_dirs[0])
            for peer in peers:
                if run < args.peer_runs:
                    peer_times[peer].append(timed(peer_commands[peer])[0])
                    os.remove(peer_commands[peer][2])  # both commands name their output third

        medians = [statistics.median(t) for t in times]
        peak_mibs = [max(p) / 1024 for p in peaks]
        row = "%-7s %11d %9.3f %9.1f %8s" % (name, frames, medians[0], peak_mibs[0],
                                              "within" if peak_mibs[0] <= bound_mib else "OVER")
        if args.against:
            row += " %9.3f %9.1f %+7.1f%% %6s" % (medians[1], peak_mibs[1],
                                                  100 * (medians[0] / medians[1] - 1),
                                                  "same" if same_bytes else "DIFFER")
        for peer in peers:
            peer_median = statistics.median(peer_times[peer])
            row += " %9.2f %6.1fx" % (peer_median, peer_median / medians[0])
        if args.cores:
            one = statistics.median(
                timed(["taskset", "-c", "0", args.vorlo, "--input", songs[name], "--output",
                       out_dirs[0]])[0] for _ in range(args.runs))
            fresh(out_dirs[0])
            row += " %9.3f %6.1fx" % (one, one / medians[0])
        print(row, flush=True)
    if not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
