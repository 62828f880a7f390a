"""The end of a run on a real terminal (tmux): the report and the exit prompt
after an error, the terminal after a signal that ends the program, a stop
and a continue, and Ctrl+C during a conversion."""

import os
import shlex
import signal
import subprocess
import unittest

from tests.e2e.tmux_session import (CLEAR, CLOSING_1, CLOSING_2, CONVERTING, FILE_NOT_FOUND, FILE_NOT_FOUND_REPORT,
                                    HIT_ANY_KEY, OPENING_DEFS, OPENING_NAMES, PROMPT, PROMPT_LINE, TITLE,
                                    TerminalTestCase, cells_with_colours, korvidal_binary)


def start_and_press_a_key(test, session, until, before=CLEAR, at_prompt=None):
    """Starts the program in session after the shell command before, calls
    at_prompt (if given) at the key prompt, presses a key there and waits
    for the text until on the screen."""
    session.start_program(before=before)
    test.wait_at_prompt(session)
    if at_prompt is not None:
        at_prompt()
    session.send_keys("a")
    session.wait_for_text(until)


class ExitPromptTest(TerminalTestCase):
    def setUp(self):
        super().setUp()
        os.remove(self.path("DEFS.CON"))

    def test_missing_definitions_report_then_prompt_that_needs_a_key_after_the_pause(self):
        session = self.open_session()
        start_and_press_a_key(self, session, HIT_ANY_KEY)
        # A key typed during the pause is thrown away and does not end it.
        session.send_keys("b")
        session.wait_for(session.program_blocks_for_a_key, "the wait after the pause")
        screen = session.screen()
        self.assertEqual(screen[2:7], ["", OPENING_DEFS, "", screen[5], ""])
        self.assertRegex(screen[5], FILE_NOT_FOUND_REPORT)
        self.assertEqual(screen[7], HIT_ANY_KEY)
        self.assertTrue(session.program_running())
        session.send_keys("c")
        session.wait_for_shell()
        # The cursor goes to the start of the row after the prompt, and the
        # shell works: neither b nor c reached it. The exit code is 53, the
        # number of "File not found".
        self.assertEqual(session.screen()[7:9], [HIT_ANY_KEY, PROMPT.rstrip()])
        self.assertEqual(session.cursor(), (len(PROMPT) + 1, 9, True))
        session.run_command("echo after $?")
        session.wait_for(lambda: session.screen()[9:11] == ["after 53", PROMPT.rstrip()], "the shell's echo")
        self.assertFalse(self.converted())

    def test_report_and_prompt_scroll_the_whole_screen_from_the_cursor(self):
        # A full screen with a marker on the bottom row, which the program's
        # lines never touch; the report and the prompt are the system's own
        # output: at the cursor, in the terminal's colours, scrolling the
        # whole screen, the bottom row included.
        session = self.open_session(40, 8)
        start_and_press_a_key(self, session, HIT_ANY_KEY, before=CLEAR + "; seq 1 7; printf bottom",
                              at_prompt=lambda: self.assertEqual(session.screen()[-1], "bottom"))
        screen = session.screen()
        self.assertRegex(screen[4] + screen[5], FILE_NOT_FOUND_REPORT)
        self.assertEqual(screen, ["conversion.", "", OPENING_DEFS, "", screen[4], screen[5], "",
                                  HIT_ANY_KEY])
        self.assertEqual(session.cursor(), (len(HIT_ANY_KEY) + 1, 8, False))
        report_cells = cells_with_colours(session.screen_with_colours())[4]
        self.assertEqual({(fg, bg) for _, fg, bg in report_cells}, {(39, 49)})
        session.wait_for(session.program_blocks_for_a_key, "the wait after the pause")
        session.send_keys("b")
        session.wait_for_shell()
        self.assertEqual(session.screen()[-3:], ["", HIT_ANY_KEY, PROMPT.rstrip()])

    def test_no_prompt_when_a_standard_handle_is_redirected(self):
        with open(self.path("keys.txt"), "w") as keys:
            keys.write("a")
        for redirections, report_on_screen in (("> out.txt", False), ("< keys.txt", True)):
            with self.subTest(redirections):
                session = self.open_session()
                session.start_program(before=CLEAR, redirections=redirections)
                session.wait_for(session.program_waits, "the key prompt")
                session.send_keys("a")
                session.wait_for(lambda: not session.program_running(), "the program to end")
                screen = "\n".join(session.screen())
                self.assertNotIn(HIT_ANY_KEY, screen)
                self.assertEqual(FILE_NOT_FOUND in screen, report_on_screen)
                if not report_on_screen:
                    with open(self.path("out.txt"), "rb") as out:
                        self.assertRegex(out.read().decode("ascii"), FILE_NOT_FOUND_REPORT.strip("^$"))
                # The terminal's key only ended the wait; with standard input
                # redirected it is left for the shell.
                session.wait_for_shell(typed="" if redirections.startswith(">") else "a")
                session.close()


class FatalSignalTest(TerminalTestCase):
    SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGALRM, signal.SIGSEGV,
               signal.SIGABRT)

    def start_with_modes_noted(self, session):
        """Runs the program between two `stty -g` of the shell."""
        session.start_program(before=CLEAR + "; stty -g > before.txt", after="stty -g > after.txt")

    def assert_terminal_as_before(self, session):
        session.wait_for(lambda: not session.program_running(), "the program to die")
        session.wait_for(lambda: os.path.exists(self.path("after.txt")) and session.prompt_at_cursor(),
                         "the shell prompt")
        with open(self.path("before.txt")) as before, open(self.path("after.txt")) as after:
            self.assertEqual(after.read(), before.read(), "the terminal modes differ")
        screen = session.screen()
        self.assertNotIn(HIT_ANY_KEY, "\n".join(screen))
        self.assertTrue(session.cursor()[2], "cursor still hidden")
        # Echo is back: typed text shows at the prompt.
        session.type_text("echo on")
        session.wait_for(lambda: session.cursor_line() == PROMPT + "echo on", "the typed text")
        session.send_keys("C-u")
        # The scroll region is the whole screen again: printed lines
        # reach the bottom row.
        session.run_command("seq 101 110")
        session.wait_for(lambda: session.screen()[-3:] == ["109", "110", PROMPT.rstrip()],
                         "seq output at the very bottom")
        for name in ("before.txt", "after.txt"):
            os.remove(self.path(name))

    def test_terminal_is_put_back_when_a_signal_ends_the_program_at_the_prompt(self):
        for signal_number in self.SIGNALS:
            with self.subTest(signal_number.name):
                session = self.open_session(40, 8)
                self.start_with_modes_noted(session)
                self.wait_at_prompt(session)
                self.assertFalse(session.cursor()[2])
                os.kill(session.program_pid(), signal_number)
                self.assert_terminal_as_before(session)
                self.assertNotIn(FILE_NOT_FOUND, "\n".join(session.screen()))
                session.close()

    def test_terminal_is_put_back_when_a_signal_ends_a_long_conversion(self):
        # DEFS.CON is a pipe that the test holds open: the conversion goes on
        # reading it until the signal comes.
        os.remove(self.path("DEFS.CON"))
        os.mkfifo(self.path("DEFS.CON"))
        for signal_number in (signal.SIGUSR1, signal.SIGALRM, signal.SIGSEGV, signal.SIGABRT):
            with self.subTest(signal_number.name):
                feed = os.open(self.path("DEFS.CON"), os.O_RDWR | os.O_NONBLOCK)
                try:
                    os.write(feed, b"define A 1\r\n" * 100)
                    session = self.open_session(40, 8)
                    self.start_with_modes_noted(session)
                    self.wait_at_prompt(session)
                    session.send_keys("a")
                    session.wait_for_text(CONVERTING)
                    session.wait_for(lambda: session.program_sleeps_in("pipe"), "the conversion to read on")
                    os.kill(session.program_pid(), signal_number)
                    self.assert_terminal_as_before(session)
                    session.close()
                finally:
                    os.close(feed)


class StopAndContinueTest(TerminalTestCase):
    def test_stopped_the_terminal_is_as_found_and_continued_the_program_goes_on(self):
        # Run by a shell without job control, the stopped program is only
        # waited for, and the modes can be read while it is stopped; run by
        # the interactive shell, the shell takes the terminal until fg.
        binary = shlex.quote(korvidal_binary())
        for job_control in (False, True):
            with self.subTest(job_control=job_control):
                if os.path.exists(self.path("NAMES.H")):
                    os.remove(self.path("NAMES.H"))
                session = self.open_session(40, 8)
                if job_control:
                    session.start_program(before=CLEAR + "; stty -g > before.txt", after="stty -g > after.txt")
                else:
                    session.run_command(CLEAR + "; sh -c 'stty -g > before.txt; %s; stty -g > after.txt'" % binary)
                self.wait_at_prompt(session)
                with open(self.path("before.txt")) as before:
                    found = before.read().strip()
                raw = session.terminal_modes()
                self.assertNotEqual(raw, found)
                pid = session.program_pid()
                os.kill(pid, signal.SIGTSTP)
                session.wait_for(session.program_stopped, "the program to stop")
                if job_control:
                    session.wait_for(session.prompt_at_cursor, "the shell after the stop")
                    self.assertIn("Stopped", "\n".join(session.screen()))
                    session.run_command("fg")
                else:
                    session.wait_for(lambda: session.terminal_modes() == found, "the modes found at start-up")
                    self.assertTrue(session.cursor()[2], "cursor hidden while stopped")
                    os.kill(pid, signal.SIGCONT)
                session.wait_for(lambda: not session.program_stopped() and session.program_waits(),
                                 "the program to go on waiting")
                session.wait_for(lambda: session.terminal_modes() == raw, "raw modes again")
                self.assertFalse(session.cursor()[2], "cursor shown after the program went on")
                self.assertFalse(self.converted())
                session.send_keys("a")
                session.wait_for(lambda: os.path.exists(self.path("after.txt")) and session.prompt_at_cursor(),
                                 "the shell prompt")
                self.assertTrue(self.converted())
                self.assertIn(CLOSING_2, session.screen())
                with open(self.path("before.txt")) as before, open(self.path("after.txt")) as after:
                    self.assertEqual(after.read(), before.read(), "the terminal modes differ")
                self.assertTrue(session.cursor()[2])
                session.run_command("seq 101 110")
                session.wait_for(lambda: session.screen()[-3:] == ["109", "110", PROMPT.rstrip()],
                                 "seq output at the very bottom")
                for name in ("before.txt", "after.txt"):
                    os.remove(self.path(name))
                session.close()

    def test_stopped_by_sigstop_at_the_key_wait_after_fg_the_key_is_not_echoed_and_converts(self):
        # SIGSTOP cannot be caught: the program puts nothing back, the shell
        # puts its own modes back when the job stops, and after fg only the
        # continue tells the program to set the terminal up again. Left in
        # the shell's modes, the key would be echoed and held for a line.
        os.symlink(korvidal_binary(), self.path("korvidal"))
        session = self.open_session(80, 25)
        session.run_command(CLEAR + "; ./korvidal")
        self.wait_at_prompt(session)
        session.wait_for(session.program_blocks_for_a_key, "the program to wait")
        raw = session.terminal_modes()
        stopped = session.cursor()[1]
        os.kill(session.program_pid(), signal.SIGSTOP)
        session.wait_for(session.prompt_at_cursor, "the shell after the stop")
        self.assertNotEqual(session.terminal_modes(), raw, "the shell did not put its own modes back")
        session.run_command("fg")
        session.wait_for(lambda: not session.program_stopped() and session.program_blocks_for_a_key(),
                         "the program to go on waiting")
        session.send_keys("a")
        session.wait_for(lambda: not session.program_running() and session.prompt_at_cursor(),
                         "the program to convert and end")
        screen = session.screen()
        self.assertEqual(screen[stopped].split()[:2], ["[1]+", "Stopped"])
        self.assertEqual(screen[stopped + 1:stopped + 9],
                         ["$ fg", "./korvidal", "", OPENING_DEFS, OPENING_NAMES, CONVERTING, CLOSING_1, CLOSING_2])
        self.assertTrue(self.converted())
        session.close()

    def test_after_fg_the_lines_go_on_below_what_the_shell_wrote(self):
        # A job of an interactive shell, stopped at the prompt, in the middle
        # of a conversion (DEFS.CON a pipe that the test holds open and
        # feeds only after fg) or at the exit prompt; meanwhile the shell
        # runs a command. After fg the program's next lines come below the
        # shell's, which stay on the screen, and the shell prompt after them.
        # (where it stops, what the program waits in then, what ends the
        # wait after fg, the rows from the job's echo by fg on)
        cases = [
            ("at the prompt", "key wait", "key", ["./korvidal", "", OPENING_DEFS, OPENING_NAMES, CONVERTING, CLOSING_1,
                                              CLOSING_2, PROMPT.rstrip()]),
            ("during the conversion", "pipe", "feed", ["./korvidal", CLOSING_1, CLOSING_2, PROMPT.rstrip()]),
            ("at the exit prompt", "key wait", "key", ["./korvidal", "", PROMPT.rstrip()]),
        ]
        os.symlink(korvidal_binary(), self.path("korvidal"))
        for where, waits_in, go_on, rows_after in cases:
            with self.subTest(where):
                for name in ("NAMES.H", "DEFS.CON"):
                    if os.path.lexists(self.path(name)):
                        os.remove(self.path(name))
                if where == "during the conversion":
                    os.mkfifo(self.path("DEFS.CON"))
                    feed = os.open(self.path("DEFS.CON"), os.O_RDWR | os.O_NONBLOCK)
                elif where == "at the prompt":
                    self.write_definitions(b"define A 1\r\n")
                session = self.open_session(80, 25)
                session.run_command(CLEAR + "; ./korvidal")
                self.wait_at_prompt(session)
                if where != "at the prompt":
                    session.send_keys("a")
                    session.wait_for_text(CONVERTING if where == "during the conversion" else HIT_ANY_KEY)
                def blocked():
                    if waits_in == "key wait":
                        return session.program_blocks_for_a_key()
                    return session.program_sleeps_in(waits_in)

                session.wait_for(blocked, "the program to wait")
                # The shell writes its notice of the stop on the row after the
                # cursor's.
                stopped = session.cursor()[1]
                shown = session.screen()[:stopped]
                os.kill(session.program_pid(), signal.SIGTSTP)
                session.wait_for(session.prompt_at_cursor, "the shell after the stop")
                session.run_command("seq 1 3")
                session.wait_for(lambda: session.prompt_at_cursor() and "3" in session.screen(), "the shell's output")
                session.run_command("fg")
                session.wait_for(lambda: not session.program_stopped() and blocked(),
                                 "the program to go on waiting")
                if go_on == "feed":
                    os.write(feed, b"define A 1\r\n")
                    os.close(feed)
                else:
                    session.send_keys("b")
                session.wait_for(lambda: not session.program_running() and session.prompt_at_cursor(),
                                 "the shell after the program")
                screen = session.screen()
                self.assertEqual(screen[:stopped], shown)
                self.assertEqual(screen[stopped].split(), ["[1]+", "Stopped", "./korvidal"])
                self.assertEqual(screen[stopped + 1:stopped + 6], ["$ seq 1 3", "1", "2", "3", "$ fg"])
                self.assertEqual(screen[stopped + 6:stopped + 6 + len(rows_after)], rows_after)
                self.assertEqual(self.converted(), where != "at the exit prompt")
                session.close()


class InterruptKeyDuringConversionTest(TerminalTestCase):
    def test_ctrl_c_during_a_long_conversion_leaves_the_same_names_file(self):
        line = b"".join(b"define NAME_%06d %d\r\n" % (i, i) for i in range(50000))
        self.write_definitions(line * 50)  # about 50 MB
        # The file as a run without the key makes it.
        subprocess.run([korvidal_binary()], cwd=self.folder, input=b"a", capture_output=True,
                       start_new_session=True, check=True, timeout=600)
        with open(self.path("NAMES.H"), "rb") as names:
            expected = names.read()
        os.remove(self.path("NAMES.H"))

        session = self.open_session()
        start_and_press_a_key(self, session, CONVERTING)
        session.send_keys("C-c")
        if any(CLOSING_1 in row for row in session.screen()):
            self.skipTest("the conversion ended before Ctrl+C reached the terminal")
        session.send_keys("C-c")
        session.wait_for(lambda: not session.program_running(), "the conversion to end", deadline=600)
        self.assertIn(CLOSING_1, session.screen())
        with open(self.path("NAMES.H"), "rb") as names:
            self.assertTrue(names.read() == expected, "NAMES.H differs from a run without Ctrl+C")


if __name__ == "__main__":
    unittest.main()
