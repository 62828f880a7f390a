"""korvidal.exe --version, --help, --batch and --check under Wine.

The first two are answered on standard output with CR LF line ends and
exit code 0, in a folder with a DEFS.CON where no file appears, or, when the
answer cannot be written, with a message on standard error and exit code
74; --batch converts without reading a key and --check compares NAMES.H,
changing nothing; any other command line runs the program as usual.
Environment as for tests/windows/e2e_wine.py.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from tests.e2e import program_texts
from tests.e2e.korvidal_run import unwritable_standard_outputs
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
        self.assertTrue(output.startswith(b"Usage: korvidal [--batch | --check | --version | --help]\r\n"), output)
        self.assertTrue(output.endswith(b"\r\n"))
        self.assertEqual(output.count(b"\n"), output.count(b"\r\n"), "a line end is not CR LF")
        for needle in (b"X typed with Shift", b"README.txt", b"Exit status"):
            self.assertIn(needle, output)
        self.assertNotIn(b"man korvidal", output)

    def test_batch_converts_without_reading_the_key(self):
        # The x on standard input would quit a run with a prompt.
        completed, files, folder = self.run_in_folder(["--batch"], b"x")
        self.assertEqual(completed.returncode, 0)
        self.assertEqual(completed.stdout, program_texts.BATCH_COMPLETED)
        self.assertEqual(files, ["DEFS.CON", "NAMES.H"])
        with open(os.path.join(folder, "NAMES.H"), "rb") as f:
            self.assertEqual(f.read(), program_texts.HEADER + b"#define A 1\r\n")

    def test_batch_failure_has_its_exit_code(self):
        folder = tempfile.mkdtemp(prefix="korvidal-wine-command-line-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        completed = subprocess.run(self.command + ["--batch"], cwd=folder, input=b"", capture_output=True,
                                   env=self.prefix.environment, timeout=RUN_TIMEOUT, start_new_session=True)
        self.assertEqual(completed.returncode, 53)
        shown = program_texts.lines(program_texts.TITLE, b"", program_texts.OPENING_DEFS)
        self.assertTrue(completed.stdout.startswith(shown + b"\r\n" + program_texts.message(53)), completed.stdout)
        self.assertEqual(os.listdir(folder), [])

    def test_check_compares_and_changes_nothing(self):
        folder = tempfile.mkdtemp(prefix="korvidal-wine-command-line-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        with open(os.path.join(folder, "DEFS.CON"), "wb") as f:
            f.write(b"define A 1\r\n")
        names = os.path.join(folder, "NAMES.H")
        # (NAMES.H before, or None, exit code, the one line)
        cases = [
            (None, 1, program_texts.NAMES_MISSING),
            (program_texts.HEADER + b"#define A 1\r\n", 0, program_texts.NAMES_UP_TO_DATE),
            (program_texts.HEADER + b"#define A 2\r\n", 1, program_texts.names_differ(3)[:-2]),
        ]
        for before, exit_code, line in cases:
            with self.subTest(line):
                if before is not None:
                    with open(names, "wb") as f:
                        f.write(before)
                    stamp = os.stat(names).st_mtime_ns
                completed = subprocess.run(self.command + ["--check"], cwd=folder, input=b"", capture_output=True,
                                           env=self.prefix.environment, timeout=RUN_TIMEOUT,
                                           start_new_session=True)
                self.assertEqual(completed.returncode, exit_code)
                self.assertEqual(completed.stdout, line + b"\r\n")
                if before is None:
                    self.assertFalse(os.path.exists(names))
                else:
                    with open(names, "rb") as f:
                        self.assertEqual(f.read(), before)
                    self.assertEqual(os.stat(names).st_mtime_ns, stamp)

    def test_the_batch_file_lines_of_the_builds_page(self):
        # The lines after the page's "cd /d", run by Wine's cmd.exe with
        # korvidal.exe beside the batch file, and a line of the batch file's
        # own after them: a failure stops the batch file there, with its
        # exit code.
        with open(os.path.join(ROOT, "docs", "builds.md"), encoding="utf-8") as page:
            block = re.search(r"^```bat\n(.*?)^```$", page.read(), re.M | re.S).group(1)
        script = "".join(line + "\r\n" for line in block.splitlines() if not line.lower().startswith("cd "))
        script += "echo on> WENT_ON.TXT\r\n"
        for defs, exit_code in ((b"define A 1\r\n", 0), (None, 53)):
            with self.subTest(exit_code=exit_code):
                folder = tempfile.mkdtemp(prefix="korvidal-wine-batch-file-")
                self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
                shutil.copy(self.exe, os.path.join(folder, "korvidal.exe"))
                with open(os.path.join(folder, "run.bat"), "wb") as f:
                    f.write(script.encode("ascii"))
                if defs is not None:
                    with open(os.path.join(folder, "DEFS.CON"), "wb") as f:
                        f.write(defs)
                completed = subprocess.run([self.command[0], "cmd", "/c", "run.bat"], cwd=folder, input=b"x",
                                           capture_output=True, env=self.prefix.environment, timeout=RUN_TIMEOUT,
                                           start_new_session=True)
                self.assertEqual(completed.returncode, exit_code, completed.stdout)
                names = os.path.join(folder, "NAMES.H")
                self.assertEqual(os.path.exists(os.path.join(folder, "WENT_ON.TXT")), exit_code == 0)
                if defs is None:
                    self.assertFalse(os.path.exists(names))
                else:
                    with open(names, "rb") as f:
                        self.assertEqual(f.read(), program_texts.HEADER + b"#define A 1\r\n")

    def test_an_answer_that_cannot_be_written_is_said_on_standard_error(self):
        # Standard output closed, or a pipe whose reader has gone: a message
        # on standard error, exit code 74.
        for argument in ("--version", "--help"):
            for name, setting in unwritable_standard_outputs(self):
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
