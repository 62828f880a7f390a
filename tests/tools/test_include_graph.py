"""The layer check on small made-up trees: which include lines it lets pass."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "tools" / "include_graph.py"


def check(files):
    """Runs the check on a tree of {path: included header}; (exit code, output)."""
    with tempfile.TemporaryDirectory() as top:
        for path, header in files.items():
            target = pathlib.Path(top, path)
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(f'#include "{header}"\n')
        done = subprocess.run([sys.executable, str(SCRIPT), top], capture_output=True, text=True)
        return done.returncode, done.stdout


class IncludeGraphTest(unittest.TestCase):
    def test_edges(self):
        cases = [
            ("a layer includes one below", {"app/a.cc": "textfile/b.h"}, 0),
            ("a host includes the key code", {"host/posix/a.cc": "host/keys/b.h"}, 0),
            ("a test reaches the in-memory host", {"console/a_test.cc": "host/memory/b.h"}, 0),
            ("a test helper reaches the in-memory host", {"app/testing/a.h": "host/memory/b.h"}, 0),
            ("the program reaches the in-memory host", {"console/a.cc": "host/memory/b.h"}, 1),
            ("a layer includes one above", {"textfile/a.cc": "app/b.h"}, 1),
            ("a host includes the errors", {"host/posix/a.cc": "errors/b.h"}, 1),
            ("the key code includes a host", {"host/keys/a.cc": "host/posix/b.h"}, 1),
            ("the web host reaches the console", {"host/web/a.cc": "console/b.h"}, 1),
            ("the web entry builds the web host", {"entry/a.cc": "host/web/b.h"}, 0),
            ("a folder the tables do not know", {"extra/a.cc": "host/b.h"}, 1),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                code, output = check(files)
                self.assertEqual(code, expected, output)

    def test_test_only_edges_are_listed_apart(self):
        code, output = check({"app/a_test.cc": "host/memory/b.h", "app/a.cc": "console/b.h"})
        self.assertEqual(code, 0, output)
        program, tests = output.split("tests only:")
        self.assertIn("app -> console (1)", program)
        self.assertIn("app -> host/memory (1)", tests)
        self.assertNotIn("host/memory", program)


if __name__ == "__main__":
    unittest.main()
