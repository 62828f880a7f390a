"""examples/run_example.sh run with no terminal, as a CI job or a pipe runs
it: the NAMES.H it shows, and when the program took no key from standard
input and so wrote none, the closing line that tells of --batch.

The script and the example DEFS.CON are copied into a temporary folder, so
that the run writes its build/example there and not in the source tree.
KORVIDAL_BINARY names the program under test.
"""

import os
import shutil
import subprocess
import unittest

from tests.e2e.korvidal_run import RUN_TIMEOUT, binary, make_folder, program_environment, read_file
from tests.e2e.program_texts import PROMPT, SOURCE_ROOT

SHOWN_HEADING = b"--- build/example/NAMES.H (line ends shown as $) ---\n"
NO_KEY_LINE = (b"(no NAMES.H was written: with no terminal the program takes its key from standard input, "
               b"which gave none or X; examples/run_example.sh --batch converts without a key)\n")


class ExampleScriptWithoutTerminalTest(unittest.TestCase):
    def run_script(self, arguments, stdin):
        """(exit code, standard output, the NAMES.H written or None) of the
        script's copy run with no controlling terminal."""
        root = make_folder(self)
        examples = os.path.join(root, "examples")
        os.mkdir(examples)
        for name in ("run_example.sh", "DEFS.CON"):
            shutil.copy2(os.path.join(SOURCE_ROOT, "examples", name), examples)
        completed = subprocess.run(
            [os.path.join(examples, "run_example.sh"), *arguments, binary()], cwd=root, input=stdin,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=program_environment(), start_new_session=True,
            timeout=RUN_TIMEOUT)
        self.assertEqual(completed.stderr, b"")
        example = os.path.join(root, "build", "example")
        names = read_file(example, "NAMES.H") if os.path.exists(os.path.join(example, "NAMES.H")) else None
        return completed.returncode, completed.stdout, names

    def test_what_the_script_shows(self):
        # (what, the script's arguments, standard input, whether it converts)
        cases = [
            ("standard input empty", [], b"", False),
            ("x on standard input", [], b"x", False),
            ("a on standard input", [], b"a", True),
            ("--batch, standard input empty", ["--batch"], b"", True),
        ]
        for what, arguments, stdin, converts in cases:
            with self.subTest(what):
                code, shown, names = self.run_script(arguments, stdin)
                self.assertEqual(code, 0, shown)
                self.assertIn(SHOWN_HEADING, shown)
                after_heading = shown.split(SHOWN_HEADING, 1)[1]
                if converts:
                    self.assertIsNotNone(names)
                    self.assertEqual(after_heading, names.replace(b"\r\n", b"$\n"))
                else:
                    self.assertIsNone(names)
                    self.assertIn(PROMPT, shown)
                    self.assertEqual(after_heading, NO_KEY_LINE)


if __name__ == "__main__":
    unittest.main()
