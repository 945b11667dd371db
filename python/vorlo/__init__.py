"""Songs written in YAML, rendered to 16-bit stereo sound as numpy arrays.

A song is given either as its text (a ``str``) or as a path (any
``os.PathLike``, such as ``pathlib.Path``): a ``str`` is always the song's
text, never a file name, so ``render(open("hello.yaml").read())`` and
``render(pathlib.Path("hello.yaml"))`` render the same song.

    >>> import pathlib, vorlo
    >>> sound = vorlo.render(pathlib.Path("examples/hello.yaml"))
    >>> sound.samples.shape
    (211680, 2)
    >>> sound.to_wav("hello.wav")

``check(song)`` lists what ``vorlo-check`` says of a song; a song that does
not load raises ``SongError``, which carries the same list.
"""

from __future__ import annotations

import base64
import contextlib
import os
from dataclasses import dataclass
from typing import Iterator, List, Optional, Union

import numpy as np

from . import _vorlo

__all__ = [
    "Diagnostic",
    "Rendering",
    "Song",
    "SongError",
    "SongSource",
    "check",
    "load",
    "loads",
    "render",
    "stream",
    "RATE",
]

__version__: str = _vorlo.VERSION

RATE: int = _vorlo.RATE
"""Frames per second of every rendering (44100)."""

SongSource = Union[str, "os.PathLike[str]", "Song"]
"""What the functions take as a song: its text, a path to its file, or a loaded Song."""


@dataclass(frozen=True)
class Diagnostic:
    """One finding about a song, as ``vorlo-check`` reports it."""

    severity: str
    """``"error"``, ``"warning"`` or ``"note"`` (a note explains the diagnostic before it)."""
    line: Optional[int]
    """The line it points at, from 1; None when there is none."""
    column: Optional[int]
    """The column, from 1, in characters; None when not known."""
    text: str
    """What is wrong, in ``vorlo-check``'s words."""
    suggestion: Optional[str]
    """What the song most likely means instead (a key, an instrument, a note), if anything."""

    def __str__(self) -> str:
        place = f"{self.line}: " if self.line is not None else ""
        return f"{place}{self.severity}: {self.text}"


class SongError(Exception):
    """A song that does not load, or that the renderer refuses.

    Its message is the entry ``vorlo`` logs for the song (without the date
    and time): "Failed to load song: " or "Failed to generate audio: " and
    why; ``diagnostics`` holds what ``check`` gives for the song.
    """

    def __init__(self, message: str, diagnostics: List[Diagnostic]) -> None:
        super().__init__(message)
        self.diagnostics: List[Diagnostic] = diagnostics


def _diagnostics(native: _vorlo.Song) -> List[Diagnostic]:
    return [Diagnostic(*entry) for entry in native.diagnostics()]


def _song_error(native: _vorlo.Song) -> SongError:
    # vorlo's entry: the run's words for the step that failed, then the library's.
    step = "Failed to generate audio: " if native.loaded else "Failed to load song: "
    return SongError(step + native.error, _diagnostics(native))


@contextlib.contextmanager
def _song_errors(native: _vorlo.Song) -> Iterator[None]:
    """Raises the library's refusals of ``native`` as SongError."""
    try:
        yield
    except _vorlo.SongFault:
        raise _song_error(native) from None


class Song:
    """A loaded song, ready to render as often as wanted.

    Make one with ``load(path)`` or ``loads(text)``; those raise
    ``SongError`` for a song that does not load.
    """

    def __init__(self, native: _vorlo.Song) -> None:
        self._native = native

    @property
    def name(self) -> str:
        """The song's name, which its WAV file is named after."""
        return self._native.name

    @property
    def frames(self) -> int:
        """The number of stereo frames the song renders to (SongError if it is refused)."""
        with _song_errors(self._native):
            return self._native.frames

    def __repr__(self) -> str:
        return f"<vorlo.Song {self.name!r}: {self.frames} frames>"


def _loaded(native: _vorlo.Song) -> Song:
    if not native.loaded:
        raise _song_error(native)
    return Song(native)


def load(path: Union[str, "os.PathLike[str]"]) -> Song:
    """Loads the song file at ``path``, as ``vorlo -input PATH`` does."""
    return _loaded(_vorlo.Song.from_path(os.fsdecode(path)))


def loads(text: str, name: str = "song.yaml") -> Song:
    """Loads a song from its text; ``name`` stands for the file in messages."""
    return _loaded(_vorlo.Song.from_text(text, name))


def _song(song: SongSource) -> Song:
    if isinstance(song, Song):
        return song
    if isinstance(song, str):
        return loads(song)
    if isinstance(song, os.PathLike):
        return load(song)
    raise TypeError(f"a song is its text (str), a path (os.PathLike) or a vorlo.Song, not {type(song).__name__}")


class Rendering:
    """A rendered song: its samples, exactly those of the WAV file ``vorlo`` writes."""

    def __init__(self, samples: np.ndarray, log: List[str], name: str) -> None:
        self.samples: np.ndarray = samples
        """int16 samples of shape (frames, 2): left and right of each frame."""
        self.log: List[str] = log
        """The run's log entries, as ``vorlo`` writes them without their date and time."""
        self.name: str = name
        """The song's name."""

    rate: int = RATE
    """Frames per second (44100)."""

    @property
    def frames(self) -> int:
        """The number of stereo frames."""
        return self.samples.shape[0]

    @property
    def seconds(self) -> float:
        """The length in seconds."""
        return self.frames / self.rate

    def to_bytes(self) -> bytes:
        """The WAV file's bytes: the 44-byte header, then the samples."""
        return _vorlo.wav_header(self.frames) + self.samples.tobytes()

    def to_wav(self, path: Union[str, "os.PathLike[str]"]) -> None:
        """Writes the WAV file to ``path``, byte for byte the file ``vorlo`` writes."""
        with open(path, "wb") as file:
            file.write(_vorlo.wav_header(self.frames))
            file.write(self.samples.data)

    def _repr_html_(self) -> str:
        # A notebook shows the rendering as a player of its WAV file.
        data = base64.b64encode(self.to_bytes()).decode("ascii")
        return f'<audio controls src="data:audio/wav;base64,{data}"></audio>'

    def __repr__(self) -> str:
        return f"<vorlo.Rendering {self.name!r}: {self.frames} frames, {self.seconds:.2f} s>"


def render(song: SongSource, *, threads: int = 0) -> Rendering:
    """Renders a song (its text, a path or a Song) into memory.

    ``threads`` caps the threads the render uses (0: as many as help, 1: only
    the calling one). Other Python threads run meanwhile. Raises ``SongError``
    for a song that does not load or that the renderer refuses.
    """
    loaded = _song(song)
    with _song_errors(loaded._native):
        samples, log = _vorlo.render(loaded._native, threads)
    return Rendering(samples, log, loaded.name)


def stream(song: SongSource, block_frames: int = 65536, *, threads: int = 0) -> Iterator[np.ndarray]:
    """Renders a song block by block: int16 arrays of shape (n, 2), in order.

    Every block but the last holds ``block_frames`` frames; together they are
    the samples ``render`` gives. A song too long for memory is rendered
    twice (once for its peak), so only a few blocks are ever held.
    """
    if block_frames < 1:
        raise ValueError("block_frames must be at least 1")
    native = _song(song)._native
    blocks = _vorlo.Stream(native, block_frames, threads)

    def in_order() -> Iterator[np.ndarray]:
        with _song_errors(native):
            yield from blocks

    return in_order()


def check(song: Union[str, "os.PathLike[str]"]) -> List[Diagnostic]:
    """What ``vorlo-check`` says of a song (its text or a path), errors and warnings alike."""
    if isinstance(song, str):
        native = _vorlo.Song.from_text(song, "song.yaml")
    elif isinstance(song, os.PathLike):
        native = _vorlo.Song.from_path(os.fsdecode(song))
    else:
        raise TypeError(f"a song is its text (str) or a path (os.PathLike), not {type(song).__name__}")
    return _diagnostics(native)
