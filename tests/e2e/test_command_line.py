"""korvidal --version and korvidal --help, as a user types them, and the
runs without a key, korvidal --batch and korvidal --check.

Each of the first two is answered on standard output with exit code 0 and
nothing else, and the other two send nothing but their lines: the program
runs here with a pseudo-terminal as its controlling terminal and standard
input, so any request or mode change would show on the terminal's side,
and in a folder with a DEFS.CON, so any file it made would show.
Any other command line runs the program as usual. KORVIDAL_BINARY names the
program under test.
"""

import fcntl
import os
import pty
import re
import resource
import select
import shutil
import subprocess
import tempfile
import termios
import time
import unittest

from tests.e2e import program_texts
from tests.e2e.korvidal_run import unwritable_standard_outputs

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RUN_TIMEOUT = 60


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"project\(korvidal VERSION (\d+\.\d+\.\d+)", f.read())
    return match.group(1)


def binary():
    path = os.environ.get("KORVIDAL_BINARY", "")
    if not os.path.isfile(path):
        raise unittest.SkipTest("KORVIDAL_BINARY does not name a built program")
    return os.path.abspath(path)


def drain(master, quiet_seconds=0.3):
    """Everything the terminal's side can read until it has been quiet a while."""
    data = b""
    while True:
        ready, _, _ = select.select([master], [], [], quiet_seconds)
        if not ready:
            return data
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the other side is closed and nothing is left
            return data
        if not chunk:
            return data
        data += chunk


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.program = binary()
        self.folder = tempfile.mkdtemp(prefix="korvidal-command-line-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        with open(os.path.join(self.folder, "DEFS.CON"), "wb") as f:
            f.write(b"define A 1\r\n")

    def run_on_terminal(self, arguments, stdout_on_terminal):
        """Runs the program with a fresh pseudo-terminal as its controlling
        terminal, standard input and error; standard output is the terminal
        too, or a pipe. Returns (exit code, standard output when a pipe,
        bytes the terminal received, its modes before, its modes after)."""
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        modes_before = termios.tcgetattr(slave)

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        process = subprocess.Popen(
            [self.program] + arguments, cwd=self.folder, stdin=slave,
            stdout=slave if stdout_on_terminal else subprocess.PIPE, stderr=slave,
            start_new_session=True, preexec_fn=take_terminal,
            env=dict(os.environ, TERM="xterm", NO87=""))
        try:
            output, _ = process.communicate(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            self.fail("the program did not end by itself (it waits for a key?)")
        output = output or b""
        exit_code = process.returncode
        received = drain(master)
        modes_after = termios.tcgetattr(slave)
        os.close(slave)
        return exit_code, output, received, modes_before, modes_after

    def assert_only_defs_con(self):
        self.assertEqual(sorted(os.listdir(self.folder)), ["DEFS.CON"])

    def test_version_and_help_answer_on_standard_output_alone(self):
        for argument in ("--version", "--help"):
            with self.subTest(argument):
                exit_code, output, received, before, after = self.run_on_terminal([argument], False)
                self.assertEqual(exit_code, 0)
                self.assertEqual(received, b"", "sent to the terminal")
                self.assertEqual(before, after, "terminal modes changed")
                self.assert_only_defs_con()
                if argument == "--version":
                    self.assertEqual(output, b"korvidal %s\n" % project_version().encode())
                else:
                    lines = output.split(b"\n")
                    self.assertEqual(lines[0], b"Usage: korvidal [--batch | --check | --version | --help]")
                    self.assertEqual(lines[-1], b"", "the help ends with a line end")
                    self.assertLessEqual(len(lines), 25)
                    for needle in (b"DEFS.CON", b"NAMES.H", b"x or X quits", b"Exit status", b"man korvidal"):
                        self.assertIn(needle, output)
                    self.assertNotIn(b"\r", output)

    def test_on_the_terminal_only_the_text_appears(self):
        # With standard output on the terminal the text is all it receives
        # (the terminal's own output processing turns LF into CR LF).
        exit_code, _, received, before, after = self.run_on_terminal(["--version"], True)
        self.assertEqual(exit_code, 0)
        self.assertEqual(received, b"korvidal %s\r\n" % project_version().encode())
        self.assertEqual(before, after)
        self.assert_only_defs_con()

    def test_batch_and_check_send_the_terminal_nothing_but_their_lines(self):
        # No request, no mode and no key: with standard output a pipe the
        # terminal receives nothing at all, with standard output on the
        # terminal just the lines (each CR LF is CR CR LF once the
        # terminal's own output processing has turned LF into CR LF).
        batch = program_texts.BATCH_COMPLETED
        cases = [
            (["--check"], 1, program_texts.lines(program_texts.NAMES_MISSING)),
            (["--batch"], 0, batch),
            (["--check"], 0, program_texts.lines(program_texts.NAMES_UP_TO_DATE)),
            (["--batch", "--check"], 0, program_texts.lines(program_texts.NAMES_UP_TO_DATE)),
            (["--help", "--batch"], 0, batch),
        ]
        for stdout_on_terminal in (False, True):
            names = os.path.join(self.folder, "NAMES.H")
            if os.path.exists(names):
                os.unlink(names)
            for arguments, code, shown in cases:
                with self.subTest(arguments, stdout_on_terminal=stdout_on_terminal):
                    exit_code, output, received, before, after = self.run_on_terminal(arguments, stdout_on_terminal)
                    self.assertEqual(exit_code, code)
                    self.assertEqual(before, after, "terminal modes changed")
                    if stdout_on_terminal:
                        self.assertEqual(received, shown.replace(b"\n", b"\r\n"))
                    else:
                        self.assertEqual(received, b"", "sent to the terminal")
                        self.assertEqual(output, shown)
                    if arguments != ["--check"] or code == 0:
                        with open(names, "rb") as f:
                            self.assertTrue(f.read().endswith(b"#define A 1\r\n"))
                    else:
                        self.assertFalse(os.path.exists(names), "the check made NAMES.H")

    def test_an_answer_that_cannot_be_written_is_said_on_standard_error(self):
        # Standard output closed, a pipe whose reader has gone, a file that
        # may grow no further: the text is not all out, so a message on
        # standard error says so and the exit code is not 0.
        def size_limit():
            limited = open(os.path.join(self.folder, "out"), "wb")
            self.addCleanup(limited.close)
            return {"stdout": limited, "preexec_fn": lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (8, 8))}

        (closed, closed_options), (reader_gone, reader_gone_options) = unwritable_standard_outputs(self)
        cases = ((closed, closed_options, "Bad file descriptor"),
                 (reader_gone, reader_gone_options, "Broken pipe"),
                 ("a file-size limit of 8 bytes", size_limit, "File too large"))
        for argument in ("--version", "--help"):
            for name, setting, reason in cases:
                with self.subTest(argument=argument, case=name):
                    process = subprocess.run(
                        [self.program, argument], cwd=self.folder, input=b"", stderr=subprocess.PIPE,
                        start_new_session=True, timeout=RUN_TIMEOUT, **setting())
                    self.assertEqual(process.returncode, 74)
                    self.assertEqual(process.stderr, b"korvidal: %s: cannot write to standard output: %s\n"
                                     % (argument.encode(), reason.encode()))
                    self.assertEqual(sorted(set(os.listdir(self.folder)) - {"out"}), ["DEFS.CON"])

    def test_any_other_arguments_run_the_program(self):
        # Standard input and output redirected, no terminal: the key is the
        # first byte of standard input, as in a run with no arguments.
        cases = [["-h"], ["-v"], ["--HELP"], ["--Version"], ["--version", "--help"], ["--help", "x"],
                 ["x", "--version"], ["--version="], [""]]
        for arguments in cases:
            with self.subTest(arguments):
                names = os.path.join(self.folder, "NAMES.H")
                if os.path.exists(names):
                    os.unlink(names)
                process = subprocess.run(
                    [self.program] + arguments, cwd=self.folder, input=b"a", capture_output=True,
                    start_new_session=True, timeout=RUN_TIMEOUT, env=dict(os.environ, NO87=""))
                self.assertEqual(process.returncode, 0)
                self.assertTrue(process.stdout.startswith(program_texts.TITLE + b"\r\n"),
                                process.stdout)
                with open(names, "rb") as f:
                    self.assertTrue(f.read().endswith(b"#define A 1\r\n"))


if __name__ == "__main__":
    unittest.main()
