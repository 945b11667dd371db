"""Renders on several threads, with the interpreter free meanwhile, and renders block by block."""

import gc
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import vorlo
from conftest import REPOSITORY

SONGS = [REPOSITORY / "examples/hello.yaml", REPOSITORY / "examples/song.yaml",
         REPOSITORY / "examples/waveforms.yaml", REPOSITORY / "tests/golden/songs/fast-notes.yaml"]

# Five minutes of four tracks: long enough that a render holding the
# interpreter lock would stall the other thread for a visible while.
LONG_SONG = """\
name: Long
bpm: 120
length: 150
tracks:
""" + "".join(f"""\
  - name: t{i}
    instrument: {wave}
    volume: 0.3
    pattern: [C4, E4, G4, C5]
    loop: true
""" for i, wave in enumerate(["sine", "square", "saw", "triangle"]))


def test_two_threads_render_at_once():
    alone = [vorlo.render(song).to_bytes() for song in SONGS]
    with ThreadPoolExecutor(max_workers=2) as pool:
        together = list(pool.map(lambda song: vorlo.render(song).to_bytes(), SONGS * 2))
    assert together == alone * 2


def test_interpreter_runs_while_rendering():
    """This thread is never held up for long: the render does not keep the interpreter's lock."""
    done = threading.Event()
    worker = threading.Thread(target=lambda: (vorlo.render(LONG_SONG, threads=1), done.set()))
    started = last = time.monotonic()
    longest_gap = 0.0
    worker.start()
    while not done.is_set():
        now = time.monotonic()
        longest_gap = max(longest_gap, now - last)
        last = now
    longest_gap = max(longest_gap, time.monotonic() - last)
    render_time = time.monotonic() - started
    worker.join()
    assert longest_gap < render_time / 2


@pytest.mark.parametrize("block_frames", [1000, 44100, 1 << 20])
def test_stream_blocks_are_the_render(block_frames):
    song = SONGS[1]
    blocks = list(vorlo.stream(song, block_frames=block_frames))
    assert all(b.dtype == np.int16 and b.shape[1] == 2 for b in blocks)
    assert all(len(b) == block_frames for b in blocks[:-1]) and 0 < len(blocks[-1]) <= block_frames
    assert np.concatenate(blocks).tobytes() == vorlo.render(song).samples.tobytes()


def test_stream_of_bad_song_raises():
    with pytest.raises(vorlo.SongError):
        next(vorlo.stream("name: [unclosed\n"))
    with pytest.raises(ValueError):
        vorlo.stream(SONGS[0], block_frames=0)


def test_stream_dropped_early_stops_the_render():
    blocks = vorlo.stream(LONG_SONG, block_frames=4096)
    first = next(blocks)
    # Dropping the iterator returns at once: the render stops instead of
    # waiting for a reader (were it to wait, this would hang). The block
    # taken stays whole.
    del blocks
    gc.collect()
    assert first.shape == (4096, 2) and first.flags.owndata is False
