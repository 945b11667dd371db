"""Diagnostics and load faults: the checker's findings and vorlo's fault line, as objects."""

import json
import subprocess

import pytest

import vorlo
from conftest import VORLO_CHECK, run_vorlo

TYPO_SONG = """\
name: Typo
bpm: 100
length: 1
tracks:
  - name: lead
    instrumnet: sine
    volume: 0.5
    pattern: [C4, E4, H4, G4]
"""

BAD_SONGS = {
    "quoted number": "name: Bad\nbpm: '100'\nlength: 1\ntracks: []\n",
    "syntax": "name: [unclosed\n",
    "two faults": "name: Bad\nbpm: fast\nlength: long\ntracks: []\n",
    "refused tempo": "name: Bad\nbpm: 0\nlength: 1\ntracks: []\n",
}
# What vorlo logs before the reason it cannot load or render a song.
FAULT_PREFIXES = ("Failed to load song: ", "Failed to generate audio: ")


def checker_diagnostics(path):
    done = subprocess.run([VORLO_CHECK, "-format", "json", str(path)], capture_output=True, text=True, check=False)
    [report] = json.loads(done.stdout)["files"]
    # The report holds each note within the diagnostic it explains; the list
    # has it next.
    listed = [d for entry in report["diagnostics"] for d in (entry, *entry["notes"])]
    fields = ("severity", "line", "column", "text", "suggestion")
    return [vorlo.Diagnostic(**{field: d[field] for field in fields}) for d in listed]


def test_check_equals_checker(write_song):
    path = write_song(TYPO_SONG)
    expected = checker_diagnostics(path)
    assert any(d.suggestion == "instrument" for d in expected)
    assert vorlo.check(TYPO_SONG) == expected
    assert vorlo.check(path) == expected


@pytest.mark.parametrize("text", BAD_SONGS.values(), ids=BAD_SONGS.keys())
def test_song_error_is_vorlo_entry(text, write_song, tmp_path):
    path = write_song(text)
    status, log = run_vorlo(path, tmp_path / "out")
    assert status == 1
    first = next(i for i, entry in enumerate(log) if entry.startswith(FAULT_PREFIXES))
    fault = "\n".join(log[first:])
    for song in (text, path):
        with pytest.raises(vorlo.SongError) as raised:
            vorlo.render(song)
        assert str(raised.value) == fault
        assert raised.value.diagnostics == checker_diagnostics(path)
        assert raised.value.diagnostics[0].severity == "error"


def test_missing_file(tmp_path):
    with pytest.raises(vorlo.SongError) as raised:
        vorlo.load(tmp_path / "absent.yaml")
    assert "no such file or directory" in str(raised.value)
