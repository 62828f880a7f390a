"""korvidal --batch and korvidal --check as scripts, build tools and CI run
them, and the line that tells of a key wait behind a redirected standard
output.

Without a terminal (no controlling terminal; standard handles as pipes,
files or closed) and on a real terminal (tmux), where the terminal's modes
and screen must be as they were and the run must end with no key pressed.
KORVIDAL_BINARY names the program under test.
"""

import os
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, FILE_NOT_FOUND, INPUT_PAST_END, PATH_FILE_ACCESS_ERROR, PERMISSION_DENIED, KorvidalTestCase,
    make_folder, names_h, open_fifo_writer, read_file, run_in_read_only_folder, run_program, run_redirected,
    write_file)
from tests.e2e.program_texts import (BATCH_COMPLETED, CONVERTING, NAMES_MISSING, NAMES_UP_TO_DATE, OPENING_DEFS, OPENING_NAMES,
                                     PROMPT, TITLE, lines, names_differ)
from tests.e2e.tmux_session import CLEAR, CLOSING_2, FILE_NOT_FOUND_REPORT, HIT_ANY_KEY, KEY_AWAITED
from tests.e2e.tmux_session import PROMPT_LINE as PROMPT_ON_SCREEN
from tests.e2e.tmux_session import TITLE as TITLE_ON_SCREEN
from tests.e2e.tmux_session import TerminalTestCase

DEFS = b"define A 1\r\ndefine B 2\r\n"
CONVERTED = names_h(b"define A 1", b"define B 2")


def file_state(path):
    """What a check must leave exactly as it was: the bytes and the inode's
    number, size, mode, modification and change times; None when missing."""
    try:
        status = os.lstat(path)
    except FileNotFoundError:
        return None
    data = read_file(os.path.dirname(path), os.path.basename(path)) if os.path.isfile(path) else None
    return (data, status.st_ino, status.st_size, status.st_mode, status.st_mtime_ns, status.st_ctime_ns)


class BatchWithoutTerminalTest(KorvidalTestCase):
    def test_converts_whatever_the_standard_handles_are(self):
        # (what, redirections, standard input, what standard output holds)
        cases = [
            ("x on standard input, which quits a run with a prompt", "", b"x", BATCH_COMPLETED),
            ("standard input empty, which ends a run with a prompt", "", b"", BATCH_COMPLETED),
            ("standard input closed", "<&-", b"", BATCH_COMPLETED),
            ("standard output closed", ">&-", b"x", b""),
            ("standard output to a file", "> out.txt", b"x", b""),
        ]
        for what, redirections, stdin, shown in cases:
            with self.subTest(what):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", DEFS)
                write_file(folder, "NAMES.H", b"old")
                run = run_redirected(folder, ["--batch"], redirections, stdin)
                self.assertEqual(run.exit_code, 0)
                self.assertEqual(run.stdout, shown)
                self.assertEqual(run.stderr, b"")
                self.assertEqual(read_file(folder, "NAMES.H"), CONVERTED)
                if "out.txt" in redirections:
                    self.assertEqual(read_file(folder, "out.txt"), BATCH_COMPLETED)

    def test_failures_give_the_reports_and_exit_codes_of_a_converting_key(self):
        # (what, DEFS.CON or None, the lines before the report, the error)
        cases = [
            ("no DEFS.CON", None, lines(TITLE, b"", OPENING_DEFS), FILE_NOT_FOUND),
            ("empty DEFS.CON", b"", lines(TITLE, b"", OPENING_DEFS, OPENING_NAMES, CONVERTING), INPUT_PAST_END),
        ]
        for what, defs, shown, error in cases:
            with self.subTest(what):
                folder = make_folder(self)
                if defs is not None:
                    write_file(folder, "DEFS.CON", defs)
                prompted = run_program(folder, stdin=b"a")
                prompted_names = read_file(folder, "NAMES.H")
                if prompted_names is not None:
                    os.remove(os.path.join(folder, "NAMES.H"))
                # The x a prompted run would quit at is not read.
                batch = run_program(folder, stdin=b"x", arguments=["--batch"])
                self.assertReports(batch, shown, error)
                self.assertReports(prompted, lines(TITLE, PROMPT) + shown[len(lines(TITLE)):], error)
                self.assertEqual(read_file(folder, "NAMES.H"), prompted_names)


class CheckWithoutTerminalTest(KorvidalTestCase):
    def test_one_line_and_the_exit_code_and_names_h_untouched(self):
        stale = names_h(b"define A 1")
        # (what, DEFS.CON or None, NAMES.H: bytes, None for none, "dir" for
        # a folder, exit code, standard output)
        cases = [
            ("up to date", DEFS, CONVERTED, 0, lines(NAMES_UP_TO_DATE)),
            ("missing", DEFS, None, 1, lines(NAMES_MISSING)),
            ("a line less", DEFS, stale, 1, names_differ(4)),
            ("a line more", b"define A 1\r\n", CONVERTED, 1, names_differ(4)),
            ("lines ending in LF alone", DEFS, CONVERTED.replace(b"\r\n", b"\n"), 1, names_differ(1)),
            ("no DEFS.CON", None, CONVERTED, 53, None),
            ("empty DEFS.CON", b"", CONVERTED, 62, None),
            ("NAMES.H a folder", DEFS, "dir", 75, None),
        ]
        reports = {53: FILE_NOT_FOUND, 62: INPUT_PAST_END, 75: PATH_FILE_ACCESS_ERROR}
        for what, defs, names, exit_code, shown in cases:
            with self.subTest(what):
                folder = make_folder(self)
                if defs is not None:
                    write_file(folder, "DEFS.CON", defs)
                names_path = os.path.join(folder, "NAMES.H")
                if names == "dir":
                    os.mkdir(names_path)
                elif names is not None:
                    write_file(folder, "NAMES.H", names)
                before, listing = file_state(names_path), sorted(os.listdir(folder))
                run = run_redirected(folder, ["--check"])
                if shown is None:
                    self.assertReports(run, b"", reports[exit_code])
                else:
                    self.assertEqual(run.exit_code, exit_code)
                    self.assertEqual(run.stdout, shown)
                    self.assertEqual(run.stderr, b"")
                self.assertEqual(file_state(names_path), before)
                self.assertEqual(sorted(os.listdir(folder)), listing)

    def test_a_batch_run_makes_the_check_pass(self):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", DEFS)
        write_file(folder, "NAMES.H", b"old")
        self.assertEqual(run_redirected(folder, ["--check"]).exit_code, 1)
        self.assertEqual(run_redirected(folder, ["--batch"]).exit_code, 0)
        self.assertEqual(run_redirected(folder, ["--check"]).exit_code, 0)
        # --check beside --batch checks, and writes nothing.
        write_file(folder, "DEFS.CON", DEFS + b"define C 3\r\n")
        run = run_redirected(folder, ["--batch", "--check"])
        self.assertEqual((run.exit_code, run.stdout), (1, names_differ(5)))
        self.assertEqual(read_file(folder, "NAMES.H"), CONVERTED)

    def test_in_a_read_only_folder_the_check_works_and_a_conversion_is_refused(self):
        # NAMES.H is only ever opened for reading: a folder mounted read-only
        # refuses every open for writing.
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", DEFS)
        write_file(folder, "NAMES.H", CONVERTED)
        check = run_in_read_only_folder(self, folder, arguments=["--check"])
        self.assertEqual((check.exit_code, check.stdout, check.stderr), (0, lines(NAMES_UP_TO_DATE), b""))
        batch = run_in_read_only_folder(self, folder, arguments=["--batch"])
        self.assertEqual(batch.exit_code, 70, batch.stdout)
        self.assertIn(PERMISSION_DENIED, batch.stdout)


class UnattendedOnTerminalTest(TerminalTestCase):
    def start_between_modes(self, session, arguments):
        """Starts the program with arguments on a cleared screen; the shell
        notes the terminal's modes before and after it, and its exit code."""
        session.start_program(before="stty -g > before.txt; " + CLEAR, redirections=arguments,
                              after='echo $? > code.txt; stty -g > after.txt')

    def finished(self, session):
        session.wait_for(lambda: os.path.exists(self.path("after.txt")) and session.prompt_at_cursor(),
                         "the shell prompt after the program")
        with open(self.path("before.txt")) as before, open(self.path("after.txt")) as after:
            self.assertEqual(after.read(), before.read(), "the terminal modes differ")
        self.assertTrue(session.cursor()[2], "cursor hidden")
        with open(self.path("code.txt")) as code:
            return int(code.read())

    def test_batch_touches_no_mode_and_ends_with_no_key(self):
        # DEFS.CON is a FIFO, so that the run can be looked at while it
        # waits for the data: the modes are the shell's, the cursor shown.
        os.remove(self.path("DEFS.CON"))
        os.mkfifo(self.path("DEFS.CON"))
        session = self.open_session()
        with open_fifo_writer(self.path("DEFS.CON")) as writer:
            self.start_between_modes(session, "--batch")
            session.wait_for_text("Converting...")
            with open(self.path("before.txt")) as before:
                self.assertEqual(session.terminal_modes(), before.read().strip())
            self.assertTrue(session.cursor()[2], "cursor hidden during the run")
            writer.write(DEFS)
        self.assertEqual(self.finished(session), 0)
        with open(self.path("NAMES.H"), "rb") as names:
            self.assertEqual(names.read(), CONVERTED)
        # Plain lines from the top of the cleared screen, in the terminal's
        # own colours, then the shell.
        shown = BATCH_COMPLETED.decode("ascii").split("\r\n")[:-1]
        self.assertEqual(session.screen()[:len(shown) + 1], shown + ["$"])
        self.assertNotIn("\x1b[", "".join(session.screen_with_colours()[:len(shown)]))

    def test_batch_lines_follow_the_shell_output_as_any_program_s_do(self):
        # A full screen: no row is kept back at the bottom and nothing
        # above is moved or written over; the lines scroll the whole screen
        # as those of any program do, and the shell goes on below them.
        session = self.open_session(height=10)
        session.start_program(before="for n in 1 2 3 4 5 6 7 8 9 10 11 12; do echo row$n; done",
                              redirections="--batch", after="echo done")
        session.wait_for(lambda: "done" in session.screen() and session.prompt_at_cursor(), "the shell")
        history = session.history()
        start = history.index("row1")
        shown = BATCH_COMPLETED.decode("ascii").split("\r\n")[:-1]
        self.assertEqual(history[start:start + 12 + len(shown) + 2],
                         ["row%d" % n for n in range(1, 13)] + shown + ["done", "$"])

    def test_batch_failure_has_no_exit_prompt(self):
        os.remove(self.path("DEFS.CON"))
        session = self.open_session()
        self.start_between_modes(session, "--batch")
        self.assertEqual(self.finished(session), 53)
        screen = session.screen()
        self.assertRegex(screen[4], FILE_NOT_FOUND_REPORT)
        self.assertNotIn(HIT_ANY_KEY, "\n".join(screen))
        self.assertFalse(self.converted())

    def test_check_shows_one_line(self):
        session = self.open_session()
        for names, code, line in ((None, 1, NAMES_MISSING), (CONVERTED, 0, NAMES_UP_TO_DATE),
                                  (CONVERTED + b"\r\n", 1, names_differ(5)[:-2])):
            with self.subTest(line):
                if names is not None:
                    with open(self.path("NAMES.H"), "wb") as out:
                        out.write(names)
                if os.path.exists(self.path("after.txt")):
                    os.remove(self.path("after.txt"))
                self.start_between_modes(session, "--check")
                self.assertEqual(self.finished(session), code)
                self.assertEqual(session.screen()[:2], [line.decode("ascii"), "$"])
                self.assertEqual(self.converted(), names is not None)

    def test_a_key_wait_behind_redirected_output_is_told_on_the_terminal(self):
        with open(self.path("keys.txt"), "wb") as keys:
            keys.write(b"a")
        # (redirections, whether the line is told; it goes to standard error
        # when that is the terminal, to the terminal itself otherwise)
        # The key pressed only ends the wait when standard input is the
        # file; it is then left for the shell.
        cases = [
            ("< keys.txt > out.txt", True, "q"),
            ("> out.txt 2> err.txt", True, ""),
            ("2> err.txt", False, ""),
        ]
        for redirections, told, left in cases:
            with self.subTest(redirections):
                for name in ("NAMES.H", "out.txt", "err.txt"):
                    if os.path.exists(self.path(name)):
                        os.remove(self.path(name))
                session = self.open_session()
                session.start_program(before=CLEAR, redirections=redirections)
                # The line is out before the wait begins; the terminal may
                # show it a moment later.
                first = KEY_AWAITED if told else TITLE_ON_SCREEN
                session.wait_for(lambda: session.program_waits() and session.screen()[0] == first, "the key wait")
                screen = session.screen()
                if told:
                    self.assertEqual(screen[:2], [KEY_AWAITED, ""])
                else:
                    self.assertEqual(screen[:3], [TITLE_ON_SCREEN, PROMPT_ON_SCREEN, ""])
                self.assertNotIn(KEY_AWAITED, "\n".join(screen[1:]))
                session.send_keys(left or "a")
                session.wait_for_shell(typed=left)
                self.assertTrue(self.converted())
                if "out.txt" in redirections:
                    with open(self.path("out.txt"), "rb") as out:
                        self.assertEqual(out.read(), COMPLETED)
                if "err.txt" in redirections:
                    with open(self.path("err.txt"), "rb") as err:
                        self.assertEqual(err.read(), b"")
                if not told:
                    self.assertIn(CLOSING_2, session.screen())
                session.close()


if __name__ == "__main__":
    unittest.main()
