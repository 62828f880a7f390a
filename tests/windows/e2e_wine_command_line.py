"""korvidal.exe --version and --help under Wine.

Each is answered on standard output with CR LF line ends and exit code 0,
in a folder with a DEFS.CON where no file appears, or, when the answer
cannot be written, with a message on standard error and exit code 74; any
other command line runs the program as usual. Environment as for tests/windows/e2e_wine.py.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from tests.e2e import program_texts
from tests.windows.wine_prefix import PrivateWinePrefix, windows_program

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RUN_TIMEOUT = 120


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(korvidal VERSION (\d+\.\d+\.\d+)", f.read()).group(1)


class WineCommandLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exe, cls.command = windows_program()
        cls.prefix = PrivateWinePrefix(cls.command[0])

    @classmethod
    def tearDownClass(cls):
        cls.prefix.remove()

    def run_in_folder(self, arguments, key):
        folder = tempfile.mkdtemp(prefix="korvidal-wine-command-line-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        with open(os.path.join(folder, "DEFS.CON"), "wb") as f:
            f.write(b"define A 1\r\n")
        completed = subprocess.run(self.command + arguments, cwd=folder, input=key, capture_output=True,
                                   env=self.prefix.environment, timeout=RUN_TIMEOUT, start_new_session=True)
        return completed, sorted(os.listdir(folder)), folder

    def test_version(self):
        completed, files, _ = self.run_in_folder(["--version"], b"a")
        self.assertEqual(completed.returncode, 0)
        self.assertEqual(completed.stdout, b"korvidal %s\r\n" % project_version().encode())
        self.assertEqual(files, ["DEFS.CON"])

    def test_help(self):
        completed, files, _ = self.run_in_folder(["--help"], b"a")
        self.assertEqual(completed.returncode, 0)
        self.assertEqual(files, ["DEFS.CON"])
        output = completed.stdout
        self.assertTrue(output.startswith(b"Usage: korvidal [--version | --help]\r\n"), output)
        self.assertTrue(output.endswith(b"\r\n"))
        self.assertEqual(output.count(b"\n"), output.count(b"\r\n"), "a line end is not CR LF")
        for needle in (b"X typed with Shift", b"README.txt", b"Exit status"):
            self.assertIn(needle, output)
        self.assertNotIn(b"man korvidal", output)

    def test_an_answer_that_cannot_be_written_is_said_on_standard_error(self):
        # Standard output closed, or a pipe whose reader has gone: a message
        # on standard error, exit code 74.
        def closed():
            return {"preexec_fn": lambda: os.close(1), "stdout": subprocess.PIPE}

        def reader_gone():
            reader, writer = os.pipe()
            os.close(reader)
            self.addCleanup(os.close, writer)
            return {"stdout": writer}

        for argument in ("--version", "--help"):
            for name, setting in (("closed", closed), ("reader gone", reader_gone)):
                with self.subTest(argument=argument, case=name):
                    folder = tempfile.mkdtemp(prefix="korvidal-wine-command-line-")
                    self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
                    completed = subprocess.run(self.command + [argument], cwd=folder, input=b"",
                                               stderr=subprocess.PIPE, env=self.prefix.environment,
                                               timeout=RUN_TIMEOUT, start_new_session=True, **setting())
                    self.assertEqual(completed.returncode, 74)
                    self.assertRegex(completed.stderr,
                                     rb"^korvidal: %s: cannot write to standard output: [^\r\n]+\r\n$"
                                     % argument.encode())
                    self.assertEqual(os.listdir(folder), [])

    def test_other_arguments_run_the_program(self):
        for arguments in (["-h"], ["/?"], ["--HELP"], ["--version", "--help"]):
            with self.subTest(arguments):
                completed, files, folder = self.run_in_folder(arguments, b"a")
                self.assertEqual(completed.returncode, 0)
                self.assertTrue(completed.stdout.startswith(program_texts.TITLE + b"\r\n"),
                                completed.stdout)
                self.assertEqual(files, ["DEFS.CON", "NAMES.H"])
                with open(os.path.join(folder, "NAMES.H"), "rb") as f:
                    self.assertTrue(f.read().endswith(b"#define A 1\r\n"))


if __name__ == "__main__":
    unittest.main()
