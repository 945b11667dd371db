#!/usr/bin/env python3
"""Times vorlo on the benchmark songs, beside sox and csound when installed.

Each song is rendered --runs times by vorlo (and --peer-runs times by each
peer, in turn with vorlo's runs); the medians of the wall times are compared
and the peak memory (largest process, from /usr/bin/time) is checked against
the mix buffer plus 64 MiB. With --cores it also renders on one core
(taskset) and prints the scaling from one to all cores.

The songs and the peers' inputs come from gen_song.py and peers.py in the
bench directory (default: ../shared/bench beside the repository).

usage: bench/compare.py [--vorlo PATH] [--bench-dir DIR] [--work DIR]
                        [--runs N] [--peer-runs N] [--cores] [--no-peers] [SONG ...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIB = 1 << 20


def timed(command, cwd=None):
    """(wall seconds, peak KiB of the largest process) of one run."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        subprocess.run(["/usr/bin/time", "-q", "-f", "%e %M", "-o", report.name] + command,
                       cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        wall, peak = report.read().split()[-2:]
    return float(wall), int(peak)


def song_frames(bench_dir, name):
    sys.path.insert(0, bench_dir)
    import gen_song  # noqa: E402
    return gen_song.total_frames(gen_song.SONGS[name])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("songs", nargs="*", default=["medium", "large", "long"])
    ap.add_argument("--vorlo", default=os.path.join(REPO, "build", "vorlo"))
    ap.add_argument("--bench-dir", default=os.path.join(os.path.dirname(REPO), "shared", "bench"))
    ap.add_argument("--work", help="scratch directory (default: under /dev/shm when present)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--peer-runs", type=int, default=1)
    ap.add_argument("--cores", action="store_true", help="also render on one core")
    ap.add_argument("--no-peers", action="store_true")
    args = ap.parse_args()

    work = args.work or tempfile.mkdtemp(
        prefix="vorlo-compare-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    songs_dir, out_dir = os.path.join(work, "songs"), os.path.join(work, "out")
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(args.bench_dir, "gen_song.py"), "--out", songs_dir]
                   + args.songs, check=True, stdout=subprocess.DEVNULL)
    peers = {}
    if not args.no_peers and shutil.which("sox") and shutil.which("csound"):
        peers = {"sox": None, "csound": None}

    print("cores: %d; scratch: %s" % (len(os.sched_getaffinity(0)), work))
    header = "%-7s %11s %9s %9s %8s" % ("song", "frames", "vorlo s", "peak MiB", "bound")
    for peer in peers:
        header += " %9s %7s" % (peer + " s", "ratio")
    if args.cores:
        header += " %9s %7s" % ("1-core s", "scaling")
    print(header)

    for name in args.songs:
        song = os.path.join(songs_dir, name + ".yaml")
        frames = song_frames(args.bench_dir, name)
        peer_dir = os.path.join(work, "peers", name)
        if peers:
            subprocess.run([sys.executable, os.path.join(args.bench_dir, "peers.py"), name,
                            "--out", peer_dir], check=True, stdout=subprocess.DEVNULL)
        commands = {
            "sox": ["sh", os.path.join(peer_dir, "sox", "run.sh"), os.path.join(out_dir, "sox.wav")],
            "csound": ["csound", "-o", os.path.join(out_dir, "csound.wav"),
                       os.path.join(peer_dir, "csound", "song.csd")],
        }
        vorlo = [args.vorlo, "--input", song, "--output", out_dir]
        times, peaks, peer_times = [], [], {peer: [] for peer in peers}
        for run in range(args.runs):
            wall, peak = timed(vorlo)
            times.append(wall)
            peaks.append(peak)
            for peer in peers:
                if run < args.peer_runs:
                    peer_times[peer].append(timed(commands[peer])[0])
            shutil.rmtree(out_dir)
            os.makedirs(out_dir)

        median = statistics.median(times)
        peak_mib = max(peaks) / 1024
        bound_mib = 16 * frames / MIB + 64
        row = "%-7s %11d %9.3f %9.1f %8s" % (name, frames, median, peak_mib,
                                              "within" if peak_mib <= bound_mib else "OVER")
        for peer in peers:
            peer_median = statistics.median(peer_times[peer])
            row += " %9.2f %6.1fx" % (peer_median, peer_median / median)
        if args.cores:
            one = statistics.median(timed(["taskset", "-c", "0"] + vorlo)[0] for _ in range(args.runs))
            shutil.rmtree(out_dir)
            os.makedirs(out_dir)
            row += " %9.3f %6.1fx" % (one, one / median)
        print(row, flush=True)
    if not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
