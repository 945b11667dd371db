#!/usr/bin/env python3
"""Times vorlo on the benchmark songs, against another build or beside sox and csound.

Each song (written by make_songs.py beside this script) is rendered --runs
times; the medians of the wall and CPU times are printed with the peak memory
(largest process, from /usr/bin/time). A whole-mix render's peak is checked
against the mix buffer plus 64 MiB, a render in two passes against 16 MiB.

  --against PATH  also times a second vorlo build, run by run in turn with
                  the first (which goes first alternates), and prints the
                  difference of the medians and whether the WAV files match
                  byte for byte.
  --two-pass      also renders each song in two passes, as a song too large
                  for memory is: under an address-space cap (prlimit --as) so
                  low that no benchmark mix fits in its share. It runs in turn
                  with the others and its file must match theirs.
  --two-cores     also renders every variant on two cores (taskset), in the
                  same turns.
  --cores         also renders on one core (taskset) and prints the scaling.
  --peers         also times sox and csound (--peer-runs times, in turn with
                  vorlo's runs) when installed; their inputs come from
                  peers.py in --bench-dir (default: ../shared/bench beside
                  the repository).

usage: bench/compare.py [--vorlo PATH] [--against PATH] [--two-pass] [--two-cores]
                        [--work DIR] [--runs N] [--cores]
                        [--peers [--bench-dir DIR] [--peer-runs N]] [SONG ...]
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
# Half of what is left under this cap is below the smallest benchmark mix
# ("wide200", 81 MiB), so every song renders in two passes under it.
TWO_PASS_CAP = 128 * MIB
TWO_PASS_BOUND_MIB = 16


def timed(command):
    """(wall seconds, CPU seconds, peak KiB of the largest process) of one run."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        subprocess.run(["/usr/bin/time", "-q", "-f", "%e %U %S %M", "-o", report.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        wall, user, system, peak = report.read().split()[-4:]
    return float(wall), float(user) + float(system), int(peak)


def fresh(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)


class Variant:
    """One way of running vorlo: a build, whole or in two passes, on some cores."""

    def __init__(self, label, vorlo, two_pass, cores, out_dir):
        self.label, self.vorlo, self.two_pass, self.cores, self.out_dir = (
            label, vorlo, two_pass, cores, out_dir)
        self.walls, self.cpus, self.peaks = [], [], []

    def command(self, song):
        command = [self.vorlo, "--input", song, "--output", self.out_dir]
        if self.two_pass:
            command = ["prlimit", "--as=%d" % TWO_PASS_CAP, "--"] + command
        if self.cores:
            command = ["taskset", "-c", self.cores] + command
        return command

    def run(self, song):
        fresh(self.out_dir)
        wall, cpu, peak = timed(self.command(song))
        self.walls.append(wall)
        self.cpus.append(cpu)
        self.peaks.append(peak)

    def wav(self):
        return os.path.join(self.out_dir, os.listdir(self.out_dir)[0])

    def medians(self):
        return statistics.median(self.walls), statistics.median(self.cpus), max(self.peaks) / 1024


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("songs", nargs="*", default=list(make_songs.SHAPES))
    ap.add_argument("--vorlo", default=os.path.join(REPO, "build", "bench", "vorlo"))
    ap.add_argument("--against", help="a second vorlo build, timed in turn with the first")
    ap.add_argument("--two-pass", action="store_true", help="also render in two passes")
    ap.add_argument("--two-cores", action="store_true", help="also render on two cores")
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
    peers = []
    if args.peers and shutil.which("sox") and shutil.which("csound"):
        peers = ["sox", "csound"]

    print("cores: %d; scratch: %s" % (len(os.sched_getaffinity(0)), work))
    header = "%-8s %5s %-9s %11s %9s %9s %9s %8s" % (
        "song", "cores", "variant", "frames", "wall s", "cpu s", "peak MiB", "bound")
    header += " %8s %6s" % ("vs first", "bytes")
    print(header)

    for name in args.songs:
        frames = make_songs.frames(name)
        whole_bound_mib = 16 * frames / MIB + 64
        core_sets = [None] + (["0,1"] if args.two_cores else [])
        variants = []
        for cores in core_sets:
            builds = [("vorlo", args.vorlo)] + ([("other", args.against)] if args.against else [])
            for label, vorlo in builds:
                variants.append(Variant(label, vorlo, False, cores,
                                        os.path.join(work, "out%d" % len(variants))))
            if args.two_pass:
                variants.append(Variant("2-pass", args.vorlo, True, cores,
                                        os.path.join(work, "out%d" % len(variants))))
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
        same_bytes = [True] * len(variants)
        for run in range(args.runs):
            order = list(range(len(variants)))
            if run % 2 == 1:
                order.reverse()
            # Each variant's file is compared with the first's, then dropped,
            # so that no more than two songs' files are held at once.
            variants[order[0]].run(songs[name])
            first_wav = variants[order[0]].wav()
            for v in order[1:]:
                variants[v].run(songs[name])
                same_bytes[v] &= filecmp.cmp(first_wav, variants[v].wav(), shallow=False)
                fresh(variants[v].out_dir)
            fresh(variants[order[0]].out_dir)
            for peer in peers:
                if run < args.peer_runs:
                    peer_times[peer].append(timed(peer_commands[peer])[0])
                    os.remove(peer_commands[peer][2])  # both commands name their output third

        first_wall = {}
        for v, variant in enumerate(variants):
            wall, cpu, peak = variant.medians()
            bound = TWO_PASS_BOUND_MIB if variant.two_pass else whole_bound_mib
            cores = "2" if variant.cores else "all"
            row = "%-8s %5s %-9s %11d %9.3f %9.3f %9.1f %8s" % (
                name, cores, variant.label, frames, wall, cpu, peak,
                "within" if peak <= bound else "OVER")
            if cores not in first_wall:
                first_wall[cores] = wall
                row += " %8s %6s" % ("", "")
            else:
                row += " %+7.1f%% %6s" % (100 * (wall / first_wall[cores] - 1),
                                          "same" if same_bytes[v] else "DIFFER")
            print(row, flush=True)
        for peer in peers:
            peer_median = statistics.median(peer_times[peer])
            print("%-8s %5s %-9s %11d %9.2f %9s %9s %8s %7.1fx" % (
                name, "all", peer, frames, peer_median, "", "", "", peer_median / first_wall["all"]))
        if args.cores:
            one = statistics.median(
                timed(["taskset", "-c", "0", args.vorlo, "--input", songs[name], "--output",
                       variants[0].out_dir])[0] for _ in range(args.runs))
            fresh(variants[0].out_dir)
            print("%-8s %5s %-9s %11d %9.3f %9s %9s %8s %6.1fx scaling" % (
                name, "1", "vorlo", frames, one, "", "", "", one / first_wall["all"]), flush=True)
    if not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
