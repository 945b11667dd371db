"""What the module's tests share: the repository, the built programs, the
golden table and vorlo's own renders to compare with."""

import hashlib
import os
import pathlib
import subprocess

import pytest

REPOSITORY = pathlib.Path(os.environ.get("VORLO_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
VORLO = os.environ.get("VORLO", str(REPOSITORY / "build/dev/vorlo"))
VORLO_CHECK = os.environ.get("VORLO_CHECK", str(REPOSITORY / "build/dev/vorlo-check"))


def golden_rows():
    rows = []
    for line in (REPOSITORY / "tests/golden/golden.tsv").read_text().splitlines():
        if line and not line.startswith("#"):
            song, sha = line.split("\t")
            rows.append((song, sha))
    return rows


def sha256(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


def run_vorlo(song: pathlib.Path, output: pathlib.Path):
    """vorlo's run of `song` into `output`: its exit status and log lines without their dates."""
    done = subprocess.run([VORLO, "-input", str(song), "-output", str(output)],
                          capture_output=True, text=True, check=False)
    # Each entry starts with "YYYY/MM/DD hh:mm:ss "; the report's last two lines carry none.
    log = [line[20:] if line[:4].isdigit() else line for line in done.stderr.splitlines()]
    return done.returncode, log


@pytest.fixture
def write_song(tmp_path):
    """Writes a song's text to a file of the test's own directory and returns its path."""
    def write(text: str, name: str = "song.yaml") -> pathlib.Path:
        path = tmp_path / name
        path.write_text(text, encoding="utf-8")
        return path
    return write
