"""The warning about a DEFS.CON with LF line ends: one line on standard
error at the end of the run, in every mode and after a failure too, with
NAMES.H, standard output and the exit code as they are without it; on a
real terminal (tmux) it comes after the terminal is put back, after the
exit prompt's key, and the screen gains that line and nothing else.

Which files warn at all (bytes after a Ctrl-Z or the stop marker are not
read) is told by the whole-file cases (tests/cases/whole_files.txt), which
test_conversion runs. KORVIDAL_BINARY names the program under test.
"""

import os
import subprocess
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, ILLEGAL_FUNCTION_CALL, LINE_FEED_WARNED, RUN_TIMEOUT, KorvidalTestCase, binary, make_folder,
    names_h, program_environment, read_file, run_redirected, write_file)
from tests.e2e.program_texts import (BARE_LINE_FEED_WARNING, BATCH_COMPLETED, CONVERTING, NAMES_MISSING,
                                     NAMES_UP_TO_DATE, OPENING_DEFS, OPENING_NAMES, TITLE, lines)
from tests.e2e.tmux_session import CLEAR, HIT_ANY_KEY, PROMPT, TerminalTestCase

LINE_FEEDS = b"define A 1\ndefine B 2\n"
# The same item as LINE_FEEDS gives, with a CR LF line end.
SAME_ITEM = b"define A 1define B 2\r\n"
RUN_ON = names_h(b"define A 1define B 2")
# One item of 40000 gathered bytes: 5 "Illegal function call".
TOO_LONG = b"define A 1\n" * 4000
WARNING = BARE_LINE_FEED_WARNING.decode("ascii")
BATCH_SHOWN_BEFORE_REPORT = lines(TITLE, b"", OPENING_DEFS, OPENING_NAMES, CONVERTING)


class WarningInEveryModeTest(KorvidalTestCase):
    def test_conversions_and_checks(self):
        # (what, arguments, DEFS.CON, NAMES.H before or None, standard
        # output, exit code, standard error, redirections)
        cases = [
            ("key run", [], LINE_FEEDS, None, COMPLETED, 0, LINE_FEED_WARNED, ""),
            ("batch", ["--batch"], LINE_FEEDS, None, BATCH_COMPLETED, 0, LINE_FEED_WARNED, ""),
            ("batch, CR LF line end", ["--batch"], SAME_ITEM, None, BATCH_COMPLETED, 0, b"", ""),
            ("batch, standard error closed", ["--batch"], LINE_FEEDS, None, BATCH_COMPLETED, 0, b"", "2>&-"),
            ("check, NAMES.H missing", ["--check"], LINE_FEEDS, None, lines(NAMES_MISSING), 1, LINE_FEED_WARNED,
             ""),
            ("check, NAMES.H up to date", ["--check"], LINE_FEEDS, RUN_ON, lines(NAMES_UP_TO_DATE), 0,
             LINE_FEED_WARNED, ""),
            ("check, CR LF line end", ["--check"], SAME_ITEM, RUN_ON, lines(NAMES_UP_TO_DATE), 0, b"", ""),
        ]
        for what, arguments, defs, names_before, stdout, exit_code, stderr, redirections in cases:
            with self.subTest(what):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", defs)
                if names_before is not None:
                    write_file(folder, "NAMES.H", names_before)
                run = run_redirected(folder, arguments, redirections, stdin=b"a")
                self.assertEqual(run.stdout, stdout)
                self.assertEqual(run.exit_code, exit_code)
                self.assertEqual(run.stderr, stderr)
                self.assertEqual(read_file(folder, "NAMES.H"), RUN_ON if arguments != ["--check"] else names_before)

    def test_a_standard_error_nobody_reads_changes_nothing(self):
        # Written while a closed pipe still cannot end the program.
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", LINE_FEEDS)
        reading, writing = os.pipe()
        os.close(reading)
        try:
            completed = subprocess.run([binary(), "--batch"], cwd=folder, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=writing, env=program_environment(),
                                       start_new_session=True, timeout=RUN_TIMEOUT)
        finally:
            os.close(writing)
        self.assertEqual(completed.returncode, 0)
        self.assertEqual(completed.stdout, BATCH_COMPLETED)
        self.assertEqual(read_file(folder, "NAMES.H"), RUN_ON)

    def test_failures(self):
        # (what, arguments, the output before the report, NAMES.H after)
        cases = [
            ("batch", ["--batch"], BATCH_SHOWN_BEFORE_REPORT, names_h()),
            ("check", ["--check"], b"", None),
        ]
        for what, arguments, shown_before, names in cases:
            with self.subTest(what):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", TOO_LONG)
                run = run_redirected(folder, arguments, stdin=b"a")
                self.assertReports(run, shown_before, ILLEGAL_FUNCTION_CALL, stderr=LINE_FEED_WARNED)
                self.assertEqual(read_file(folder, "NAMES.H"), names)


class WarningOnTheTerminalTest(TerminalTestCase):
    def converted_screen(self, defs):
        """The screen after a run on defs from a cleared screen, a key
        pressed at the prompt, once the shell has its prompt back."""
        self.write_definitions(defs)
        session = self.open_session()
        session.start_program(before=CLEAR)
        self.wait_at_prompt(session)
        session.send_keys("a")
        session.wait_for_shell()
        self.assertEqual(read_file(self.folder, "NAMES.H"), RUN_ON)
        screen = session.screen()
        session.close()
        return screen

    def test_the_screen_gains_the_warning_line_and_nothing_else(self):
        without = self.converted_screen(SAME_ITEM)
        warned = self.converted_screen(LINE_FEEDS)
        prompt_row = without.index(PROMPT.rstrip())
        self.assertEqual(warned, without[:prompt_row] + [WARNING] + without[prompt_row:-1])

    def test_after_a_failure_the_warning_follows_the_exit_prompts_key(self):
        self.write_definitions(TOO_LONG)
        session = self.open_session()
        session.start_program(before=CLEAR)
        self.wait_at_prompt(session)
        session.send_keys("a")
        session.wait_for_text(HIT_ANY_KEY)
        session.wait_for(session.program_blocks_for_a_key, "the wait after the pause")
        self.assertNotIn(WARNING, session.screen())
        session.send_keys("b")
        session.wait_for_shell()
        screen = session.screen()
        row = screen.index(HIT_ANY_KEY)
        self.assertEqual(screen[row:row + 3], [HIT_ANY_KEY, WARNING, PROMPT.rstrip()])


if __name__ == "__main__":
    unittest.main()
