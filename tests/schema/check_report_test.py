"""The schema of vorlo-check -format=json: every report the checker writes
meets it (the examples, the fuzz corpus with every kind of load fault, a file
that cannot be read), and so does the example in docs/checking-songs.md.

usage: /usr/bin/python3 check_report_test.py SOURCE_DIR VORLO_CHECK
(Debian's python3-jsonschema)
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

import jsonschema

SOURCE, CHECKER = sys.argv[1], sys.argv[2]
with open(os.path.join(SOURCE, "schema", "check-report.schema.json"), encoding="utf-8") as f:
    SCHEMA = json.load(f)
VALIDATOR = jsonschema.Draft7Validator(SCHEMA)


def report(*paths):
    """The checker's JSON report of the files and its exit status."""
    run = subprocess.run([CHECKER, "-format=json", *paths], capture_output=True, check=False)
    return json.loads(run.stdout.decode("utf-8")), run.returncode


def faults(document):
    return [f"{list(e.absolute_path)}: {e.message}" for e in VALIDATOR.iter_errors(document)]


class Reports(unittest.TestCase):
    def test_the_schema_is_draft_07(self):
        jsonschema.Draft7Validator.check_schema(SCHEMA)

    def test_reports_of_the_examples_and_the_fuzz_corpus_meet_it(self):
        for folder in ("examples", "fuzz/corpus", "docs/cookbook"):
            paths = sorted(glob.glob(os.path.join(SOURCE, folder, "*.yaml")))
            with self.subTest(folder=folder):
                self.assertGreater(len(paths), 4)
                document, _ = report(*paths)
                self.assertEqual([f["file"] for f in document["files"]], paths)
                self.assertEqual(faults(document), [])

    def test_the_examples_load_and_describe_their_songs(self):
        document, status = report(*sorted(glob.glob(os.path.join(SOURCE, "examples", "*.yaml"))))
        self.assertEqual(status, 0)
        for file in document["files"]:
            with self.subTest(file=os.path.basename(file["file"])):
                self.assertEqual(file["diagnostics"], [])
                self.assertGreater(file["song"]["frames"], 0)
                self.assertTrue(all(e["span"] for t in file["song"]["tracks"] for e in t["pattern"]))

    def test_a_file_that_cannot_be_read_and_one_with_a_fault_meet_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            faulty = os.path.join(tmp, "faulty.yaml")
            with open(faulty, "wb") as f:
                f.write(b"name: caf\xe9\nbpm: x\n")
            document, status = report(os.path.join(tmp, "missing.yaml"), faulty, tmp)
        self.assertEqual(status, 1)
        self.assertEqual(faults(document), [])
        self.assertEqual([f["song"] for f in document["files"]], [None, None, None])

    def test_the_documented_example_meets_it(self):
        with open(os.path.join(SOURCE, "docs", "checking-songs.md"), encoding="utf-8") as f:
            text = f.read()
        example = re.search(r"<!-- report example -->\n```json\n(.*?)\n```", text, re.S)
        self.assertIsNotNone(example, "docs/checking-songs.md shows an example report")
        self.assertEqual(faults(json.loads(example.group(1))), [])

    def test_its_fixes_mend_what_they_point_at(self):
        # Each fix, its own or a note's, replaces the characters (not bytes)
        # of its span; made from the end backwards, they leave a song with
        # nothing to say.
        song = ("name: Fixes\nBpm: 120\nlength: 1\ntracks:\n"
                "  - {name: caf\u00e9, instrument: sawtooth, volume: '0.5', pattern: [C4, g4, rest, 60]}\n"
                "  - instrument: sine\n    volume: 1\n    pattern: A4\n")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "fixes.yaml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(song)
            document, _ = report(path)
            self.assertEqual(faults(document), [])
            file = document["files"][0]
            fixes = [d["fix"] for d in file["diagnostics"] + [n for d in file["diagnostics"] for n in d["notes"]]
                     if d["fix"] is not None]
            self.assertEqual(len(fixes), 7, file["diagnostics"])
            lines = song.split("\n")
            for fix in sorted(fixes, key=lambda f: (f["span"]["line"], f["span"]["column"]), reverse=True):
                span = fix["span"]
                self.assertEqual(span["line"], span["endLine"])
                line = lines[span["line"] - 1]
                lines[span["line"] - 1] = line[:span["column"] - 1] + fix["text"] + line[span["endColumn"] - 1:]
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            mended, status = report(path)
        self.assertEqual(mended["files"][0]["diagnostics"], [], "\n".join(lines))
        self.assertEqual(status, 0)

    def test_it_refuses_what_the_checker_never_writes(self):
        document, _ = report(os.path.join(SOURCE, "examples", "song.yaml"))
        entry = document["files"][0]["song"]["tracks"][0]["pattern"][0]
        del entry["span"]
        self.assertNotEqual(faults(document), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
