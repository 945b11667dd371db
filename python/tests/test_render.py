"""Rendering through the module gives vorlo's bytes, in arrays that own the library's buffer."""

import gc
import pathlib

import numpy as np
import pytest

import vorlo
from conftest import REPOSITORY, golden_rows, run_vorlo, sha256

HELLO = REPOSITORY / "examples/hello.yaml"


@pytest.mark.parametrize("song,expected", golden_rows(), ids=[row[0] for row in golden_rows()])
def test_golden_bytes(song, expected):
    assert sha256(vorlo.render(REPOSITORY / song).to_bytes()) == expected


@pytest.mark.parametrize("example", sorted((REPOSITORY / "examples").glob("*.yaml")), ids=lambda p: p.name)
def test_same_file_and_log_as_vorlo(example, tmp_path):
    status, log = run_vorlo(example, tmp_path)
    assert status == 0
    expected = next(tmp_path.glob("*.wav")).read_bytes()
    rendering = vorlo.render(example.read_text(encoding="utf-8"))
    written = tmp_path / "from-python.wav"
    rendering.to_wav(written)
    assert written.read_bytes() == expected
    assert rendering.to_bytes() == expected
    # The library's entries are vorlo's, in vorlo's order.
    assert rendering.log and [entry for entry in log if entry in rendering.log] == rendering.log


def test_samples_array():
    rendering = vorlo.render(HELLO)
    samples = rendering.samples
    assert samples.shape == (211680, 2)
    assert samples.dtype == np.int16
    assert samples.flags.c_contiguous and not samples.flags.owndata
    assert (rendering.rate, rendering.frames, rendering.seconds) == (44100, 211680, 4.8)
    assert samples.tobytes() == rendering.to_bytes()[44:]


def test_samples_outlive_song_and_rendering():
    expected = vorlo.render(HELLO).to_bytes()[44:]
    song = vorlo.load(HELLO)
    samples = vorlo.render(song).samples
    del song
    gc.collect()
    # Memory given back would be reused by these renders.
    for _ in range(3):
        vorlo.render(REPOSITORY / "examples/song.yaml")
    assert samples.tobytes() == expected


@pytest.mark.parametrize("song", [HELLO, str(HELLO).encode(), 42], ids=["path", "bytes", "int"])
def test_song_kinds(song):
    """A str is a song's text and a PathLike its file; anything else is refused."""
    if isinstance(song, pathlib.Path):
        assert vorlo.render(song).to_bytes() == vorlo.render(song.read_text()).to_bytes()
    else:
        with pytest.raises(TypeError):
            vorlo.render(song)


def test_song_object():
    song = vorlo.loads(HELLO.read_text())
    assert (song.name, song.frames) == ("Hello Tune", 211680)
    assert vorlo.render(song).samples.shape == (211680, 2)
