#!/usr/bin/python3
"""Renders songs with vorlo and draws the pictures of the documentation.

Every picture is made from a real render: the waveforms from one note of
each instrument, the piano roll from each track of a cookbook song rendered
alone and the pitch found in every beat, the spectrogram by sox, the first
beat of a song through the Python module (which must be on PYTHONPATH).

usage: make_pictures.py VORLO OUTPUT_DIR   (scripts/make-pictures runs it)
"""
import io
import math
import os
import subprocess
import sys
import tempfile
import wave

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402
import yaml  # noqa: E402
from PIL import Image  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
COOKBOOK = os.path.join(os.path.dirname(HERE), "cookbook")
RATE = 44100
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def render(vorlo, song, work):
    """Renders the song (a dict) and returns its stereo frames as floats."""
    path = os.path.join(work, "song.yaml")
    with open(path, "w", encoding="utf-8") as f:
        yaml.safe_dump(song, f)
    out = os.path.join(work, "out")
    log = subprocess.run([vorlo, "-input", path, "-output", out], check=True,
                         stderr=subprocess.PIPE, text=True).stderr
    wav_path = next(line[len("Output: "):] for line in log.splitlines()
                    if line.startswith("Output: "))
    with wave.open(wav_path) as w:
        frames = numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    os.remove(wav_path)
    return frames.reshape(-1, 2) / 32768.0


def save(fig, path):
    """Writes the figure as a PNG of few colours, small enough to commit;
    with no date or program version in it, an unchanged picture is an
    unchanged file."""
    buffer = io.BytesIO()
    fig.savefig(buffer, format="png", dpi=80)
    plt.close(fig)
    Image.open(buffer).convert("RGB").quantize(colors=48).save(path, optimize=True)


def load(name):
    with open(os.path.join(COOKBOOK, name), encoding="utf-8") as f:
        return yaml.safe_load(f)


def waveforms(vorlo, work, out):
    """The start and the end of one A4 of each instrument, with the fades."""
    instruments = ["sine", "square", "saw", "triangle"]
    fig, axes = plt.subplots(len(instruments), 2, figsize=(8, 6.4), sharey=True)
    shown = 0.012  # seconds at each end of the note
    for row, instrument in enumerate(instruments):
        song = {"name": instrument, "bpm": 240, "length": 1,
                "tracks": [{"instrument": instrument, "volume": 1, "pattern": ["A4"]}]}
        left = render(vorlo, song, work)[:, 0]
        note = numpy.flatnonzero(left)
        start, end = note[0] - 1, note[-1] + 1  # the first and last frames of the note
        ms = 1000.0 / RATE
        head = numpy.arange(start, start + int(shown * RATE))
        tail = numpy.arange(end - int(shown * RATE), end + 1)
        for col, frames in enumerate([head, tail]):
            ax = axes[row][col]
            ax.plot((frames - start) * ms, left[frames], lw=1, color="C0")
            ax.axvspan(0 if col == 0 else (end - 220 - start) * ms,
                       220 * ms if col == 0 else (end - start) * ms,
                       color="C1", alpha=0.15, lw=0)
            ax.set_xlim((frames[0] - start) * ms, (frames[-1] - start) * ms)
            ax.grid(alpha=0.3)
            if col == 0:
                ax.set_ylabel(instrument)
        axes[row][1].yaxis.set_tick_params(labelleft=False)
    axes[0][0].set_title("start of the note: 5 ms fade-in (shaded)", fontsize=10)
    axes[0][1].set_title("end of the note: 5 ms fade-out (shaded)", fontsize=10)
    for col in range(2):
        axes[-1][col].set_xlabel("milliseconds from the start of the note")
    fig.suptitle("A4 (440 Hz) on each instrument, left channel as written", fontsize=11)
    fig.tight_layout()
    save(fig, os.path.join(out, "waveforms.png"))


def pitch_per_beat(frames, samples_per_beat, beats):
    """The note number (A4 = 69) heard in each beat, or None in a silent one."""
    mono = frames.sum(axis=1)
    notes = []
    for beat in range(beats):
        start = int(beat * samples_per_beat)
        chunk = mono[start:start + int(samples_per_beat)]
        if chunk.size == 0 or numpy.abs(chunk).max() < 1e-3:
            notes.append(None)
            continue
        spectrum = numpy.abs(numpy.fft.rfft(chunk * numpy.hanning(chunk.size), n=1 << 18))
        freq = numpy.argmax(spectrum) * RATE / (1 << 18)
        notes.append(round(69 + 12 * math.log2(freq / 440.0)))
    return notes


def piano_roll(vorlo, work, out, song_file):
    """Each track of the song rendered alone; a bar for every beat's pitch."""
    song = load(song_file)
    samples_per_beat = 60.0 / song["bpm"] * RATE
    beats = song["length"] * 4
    fig, (roll, level) = plt.subplots(2, 1, figsize=(8, 5.2), sharex=True,
                                      gridspec_kw={"height_ratios": [3, 1]})
    heard = set()
    for index, track in enumerate(song["tracks"]):
        alone = dict(song, tracks=[track])
        for beat, note in enumerate(pitch_per_beat(render(vorlo, alone, work),
                                                   samples_per_beat, beats)):
            if note is None:
                continue
            heard.add(note)
            roll.broken_barh([(beat + 0.04, 0.92)], (note - 0.4, 0.8), color=f"C{index}")
        roll.plot([], [], lw=6, color=f"C{index}",
                  label=f"{track['name']} ({track['instrument']})")
    low, high = min(heard), max(heard)
    ticks = [n for n in range(low, high + 1) if NOTE_NAMES[n % 12] in ("C", "E", "G", "A")]
    roll.set_yticks(ticks, [f"{NOTE_NAMES[n % 12]}{n // 12 - 1}" for n in ticks])
    roll.set_ylim(low - 1.5, high + 1.5)
    roll.grid(alpha=0.3)
    roll.legend(loc="upper right", fontsize=9)
    roll.set_title(f"{song['name']} ({song_file}): the pitch heard in each beat", fontsize=11)

    mix = render(vorlo, song, work)
    step = 441  # frames per drawn point (10 ms): the envelope, not every cycle
    peaks = numpy.abs(mix[: len(mix) // step * step]).reshape(-1, step, 2).max(axis=1)
    x = numpy.arange(len(peaks)) * step / samples_per_beat
    level.fill_between(x, peaks[:, 0], color="C0", alpha=0.6, lw=0, label="left")
    level.fill_between(x, -peaks[:, 1], color="C1", alpha=0.6, lw=0, label="right")
    level.set_ylim(-1, 1)
    level.set_xlim(0, beats)
    level.set_xticks(range(0, beats + 1, 4))
    level.set_xlabel("beat (four to a bar)")
    level.set_ylabel("mix")
    level.legend(loc="upper right", fontsize=8, ncol=2)
    level.grid(alpha=0.3)
    fig.tight_layout()
    save(fig, os.path.join(out, "piano-roll.png"))


def spectrogram(vorlo, work, out, song_file):
    """sox's spectrogram of the song's left channel."""
    song = load(song_file)
    path = os.path.join(work, "spectrogram.wav")
    frames = render(vorlo, song, work)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes((frames[:, 0] * 32768).astype("<i2").tobytes())
    subprocess.run(["sox", path, "-n", "spectrogram", "-x", "640", "-y", "257", "-z", "90",
                    "-t", "A saw, then a sine, each on C5 C6 C7 C8 (docs/cookbook/aliasing)",
                    "-c", "rendered by vorlo, left channel",
                    "-o", os.path.join(out, "frequencies.png")], check=True)


def first_beat(out):
    """The first beat of examples/hello.yaml rendered by the Python module,
    plotted as the cookbook's notebook recipe plots it."""
    import vorlo as module  # the build's module, on PYTHONPATH (scripts/make-pictures)

    sound = module.render(open(os.path.join(HERE, "../../examples/hello.yaml"), encoding="utf-8").read())
    beat = sound.samples[: sound.rate * 60 // 100]  # one beat at 100 BPM
    ms = 1000 * numpy.arange(len(beat)) / sound.rate
    fig, (whole, start) = plt.subplots(2, 1, figsize=(8, 4.8))
    bins = beat[: len(beat) // 220 * 220].reshape(-1, 220, 2)  # the lowest and highest sample of each 5 ms
    for channel, name in enumerate(["left", "right"]):
        whole.fill_between(5 * numpy.arange(len(bins)), bins[:, :, channel].min(axis=1),
                           bins[:, :, channel].max(axis=1), alpha=0.5, label=name)
        start.plot(ms[:882], beat[:882, channel], lw=1, label=name)
    whole.set_title(f"{sound.name}: the first beat, the range of each 5 ms")
    start.set_title("its first 20 ms")
    start.set_xlabel("ms")
    for ax in (whole, start):
        ax.set_ylabel("sample")
        ax.legend(loc="upper right", fontsize=8)
        ax.grid(alpha=0.3)
    fig.tight_layout()
    save(fig, os.path.join(out, "first-beat.png"))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    vorlo, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        waveforms(vorlo, work, out)
        piano_roll(vorlo, work, out, "melody-and-bass.yaml")
        spectrogram(vorlo, work, out, "aliasing.yaml")
    first_beat(out)


if __name__ == "__main__":
    main()
