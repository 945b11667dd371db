"""The song schema: every example meets it, songs with the typical mistakes
do not, and its note pattern admits exactly the entries vorlo-check reads as
notes or rests.

usage: /usr/bin/python3 schema_test.py SOURCE_DIR VORLO_CHECK
(Debian's python3-jsonschema and python3-yaml)
"""
import glob
import itertools
import json
import os
import subprocess
import sys
import tempfile
import unittest

import jsonschema
import yaml

SOURCE, CHECKER = sys.argv[1], sys.argv[2]
SCHEMA_PATH = os.path.join(SOURCE, "schema", "song.schema.json")
MODELINE = "# yaml-language-server: $schema="

with open(SCHEMA_PATH, encoding="utf-8") as f:
    SCHEMA = json.load(f)
VALIDATOR = jsonschema.Draft7Validator(SCHEMA)

TRACK = "  - instrument: sine\n    volume: 0.5\n    pattern: [C4]\n"


def faults(text):
    """(path, validator keyword) of every way the song text fails the schema."""
    return sorted((tuple(e.absolute_path), e.validator) for e in VALIDATOR.iter_errors(yaml.safe_load(text)))


class Examples(unittest.TestCase):
    def test_the_schema_is_draft_07(self):
        self.assertEqual(SCHEMA["$schema"], "http://json-schema.org/draft-07/schema#")
        jsonschema.Draft7Validator.check_schema(SCHEMA)

    def test_every_key_teaches_and_every_instrument_is_described(self):
        track = SCHEMA["definitions"]["track"]["properties"]
        for key, value in list(SCHEMA["properties"].items()) + list(track.items()):
            with self.subTest(key=key):
                self.assertIn("description", value if key != "<<" else SCHEMA["definitions"]["merge"])
        instrument = track["instrument"]
        self.assertEqual(len(instrument["enumDescriptions"]), len(instrument["enum"]))
        self.assertEqual(len(set(instrument["enumDescriptions"])), len(instrument["enum"]))

    def test_every_example_meets_it_and_points_at_it(self):
        examples = sorted(glob.glob(os.path.join(SOURCE, "examples", "*.yaml")))
        self.assertGreaterEqual(len(examples), 9)
        cookbook = sorted(glob.glob(os.path.join(SOURCE, "docs", "cookbook", "*.yaml")))
        self.assertGreaterEqual(len(cookbook), 5)
        for path in examples + cookbook:
            with self.subTest(example=os.path.basename(path)):
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                first = text.splitlines()[0]
                self.assertTrue(first.startswith(MODELINE), first)
                target = os.path.join(os.path.dirname(path), first[len(MODELINE):])
                self.assertTrue(os.path.samefile(target, SCHEMA_PATH), target)
                self.assertEqual(faults(text), [])


class Mistakes(unittest.TestCase):
    def test_typo_songs_fail_where_the_mistake_is(self):
        cases = [
            ("name: x\ntracks:\n  - instrumnet: sine\n", [((("tracks", 0)), "additionalProperties")]),
            ("tracks:\n  - Instrument: sine\n", [(("tracks", 0), "additionalProperties")]),
            ("BPM: 120\n", [((), "additionalProperties")]),
            ("tracks:\n  - instrument: piano\n", [(("tracks", 0, "instrument"), "enum")]),
            ("tracks:\n  - pattern: [C4, g4, C, H2, Cb4, E#4, A45]\n",
             [(("tracks", 0, "pattern", i), "pattern") for i in range(1, 7)]),
            ("tracks:\n  - pattern:\n    - C4\n    -\n    - ~\n    - '-'\n",
             [(("tracks", 0, "pattern", 1), "type"), (("tracks", 0, "pattern", 2), "type"),
              (("tracks", 0, "pattern", 3), "pattern")]),
            ("tracks:\n  - pan: 1.5\n", [(("tracks", 0, "pan"), "maximum")]),
            ("tracks:\n  - pan: -2\n", [(("tracks", 0, "pan"), "minimum")]),
            ("bpm: 0\n", [(("bpm",), "minimum")]),
            ("length: -1\n", [(("length",), "minimum")]),
            ("bpm: '120'\n", [(("bpm",), "type")]),
            ("tracks:\n  - loop: 1\n", [(("tracks", 0, "loop"), "type")]),
        ]
        for text, expected in cases:
            with self.subTest(song=text):
                self.assertEqual(faults(text), sorted(expected))

    def test_rests_notes_and_merge_keys_pass(self):
        text = ("name: 1999\ntracks:\n  - &a\n    instrument: saw\n    pan: -1\n"
                "    pattern: [C4, ., '', \"\", A#3, Bb2, B9, C0]\n  - <<: *a\n    pan: 1\n")
        self.assertEqual(faults(text), [])


class Messages(unittest.TestCase):
    def notes(self, song):
        """The texts of the notes vorlo-check gives for the song."""
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "song.yaml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(song)
            run = subprocess.run([CHECKER, path], capture_output=True, text=True, check=False)
        return [line.split(": note: ", 1)[1] for line in run.stdout.splitlines() if ": note: " in line]

    def test_the_editor_says_what_the_checker_says(self):
        # The message an editor shows for a field's wrong value (or for
        # another program's word for a key) is the checker's note on it.
        track = SCHEMA["definitions"]["track"]["properties"]
        cases = [
            (SCHEMA["properties"]["bpm"], "bpm: fast\n"),
            (SCHEMA["properties"]["length"], "bpm: 120\nlength: fast\n"),
            (SCHEMA["properties"]["volume"], "volume: loud\n"),
            (SCHEMA["properties"]["tracks"], "tracks:\n  instrument: sine\n"),
            (SCHEMA["properties"]["tempo"], "tempo: 100\nlength: 1\n"),
            (SCHEMA["properties"]["bars"], "bpm: 100\nbars: 1\n"),
            (SCHEMA["properties"]["measures"], "bpm: 100\nmeasures: 1\n"),
            (SCHEMA["definitions"]["track"]["allOf"][0], "tracks:\n  - sine\n"),
            (track["volume"], "tracks:\n  - volume: loud\n"),
            (track["pan"], "tracks:\n  - pan: left\n"),
            (track["loop"], "tracks:\n  - loop: always\n"),
            (track["pattern"], "tracks:\n  - pattern: {C4: 1}\n"),
        ]
        for schema, song in cases:
            with self.subTest(song=song):
                self.assertEqual(self.notes(song), [schema["errorMessage"]])


class NotePattern(unittest.TestCase):
    def test_admits_exactly_what_the_checker_reads_as_a_note_or_a_rest(self):
        alphabet = "ABCDEFGHcgb#0149.-x"
        entries = ["".join(p) for n in range(4) for p in itertools.product(alphabet, repeat=n)]
        first_line = 6
        song = "bpm: 120\nlength: %d\ntracks:\n  - instrument: sine\n    volume: 1\n    pattern:\n" % (
            len(entries) // 4 + 1)
        song += "".join("      - %s\n" % json.dumps(e) for e in entries)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "notes.yaml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(song)
            run = subprocess.run([CHECKER, path], capture_output=True, text=True, check=False)
        self.assertEqual(run.returncode, 0, run.stderr)
        warned = {int(line.split(":")[1]) - first_line - 1 for line in run.stdout.splitlines()
                  if "is neither a rest nor a note" in line}
        self.assertEqual(len(run.stdout.splitlines()), len(warned), run.stdout[:500])
        beat = SCHEMA["definitions"]["beat"]
        rejected = {i for i, e in enumerate(entries) if list(jsonschema.Draft7Validator(beat).iter_errors(e))}
        self.assertEqual(warned, rejected)
        self.assertEqual(len(entries) - len(rejected), 2 + 17 * 4)  # rests; 17 names at 4 octave digits


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
