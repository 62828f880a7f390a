"""A run that does not have the terminal (tmux, interactive bash): started
in the background it stops as a job does until `fg`, and where no shell can
ever give it the terminal it ends without converting. Either way the shell
keeps its own modes and sees nothing of the program. Continued in the
background, it sets the terminal up again once it is back in the
foreground, and an end in the background still puts the terminal back."""

import os
import re
import select
import signal
import time
import unittest

from tests.e2e import program_texts
from tests.e2e.korvidal_run import define_file_for_output, names_h
from tests.e2e.tmux_session import (CLEAR, CLOSING_1, CLOSING_2, CONVERTING, DEADLINE_SECONDS, HIT_ANY_KEY, PROMPT,
                                    PROMPT_LINE, TITLE, TerminalTestCase, cells_with_colours, korvidal_binary)

try:
    from fcntl import F_SETPIPE_SZ, fcntl
except ImportError:  # not Linux
    F_SETPIPE_SZ = None

# "Illegal function call in module KORVIDAL at address BBBB:LLLL", as a pattern.
ILLEGAL_FUNCTION_CALL_REPORT = ("^" + re.escape(program_texts.message(5).decode("ascii")
                                                + program_texts.OnScreen.REPORT_MIDDLE)
                                + "[0-9A-F]{4}:[0-9A-F]{4}$")


def shell_modes(session):
    """The modes of the shell's line editor, read at its prompt."""
    session.run_command(CLEAR)
    session.wait_for(session.prompt_at_cursor, "the shell prompt")
    return session.terminal_modes()


class BackgroundRunTest(TerminalTestCase):
    def setUp(self):
        super().setUp()
        # A short command line, so that no row of the shell's wraps.
        os.symlink(korvidal_binary(), self.path("korvidal"))

    def assert_only_shell_rows(self, session, *own_lines):
        """Every row is the shell's: a prompt with a command, a job notice,
        or a line `own_lines` names; nothing of the terminal's answers."""
        for row in session.screen():
            if row and not row.startswith(PROMPT.rstrip()) and not row.startswith("[1]"):
                self.assertIn(row, own_lines)

    def read(self, name):
        with open(self.path(name), "rb") as file:
            return file.read()

    # (what, the command line, the key typed after fg, what the shell gets
    # of it: the key read takes the "a" of the pipe when standard input is
    # redirected, and the terminal's key goes back to the shell)
    CASES = [
        ("standard input and output redirected", "echo a | ./korvidal > log.txt &", "b", "b"),
        ("lines on the screen, key from the keyboard", "./korvidal &", "b", ""),
    ]

    def test_started_in_the_background_it_waits_stopped_and_converts_after_fg(self):
        for what, command_line, key, left_for_shell in self.CASES:
            with self.subTest(what):
                for name in ("NAMES.H", "log.txt"):
                    if os.path.exists(self.path(name)):
                        os.remove(self.path(name))
                session = self.open_session()
                modes = shell_modes(session)
                session.run_command(command_line)
                session.wait_for(session.program_stopped, "the job to stop")
                session.run_command("echo typed for the shell")
                session.wait_for(lambda: session.prompt_at_cursor() and "typed for the shell" in session.screen(),
                                 "the command's output")
                self.assertIn("Stopped", "\n".join(session.screen()))
                self.assert_only_shell_rows(session, "typed for the shell")
                self.assertTrue(session.program_stopped())
                self.assertEqual(session.terminal_modes(), modes)
                self.assertFalse(self.converted())
                if os.path.exists(self.path("log.txt")):
                    self.assertEqual(self.read("log.txt"), b"")

                session.run_command("fg")
                session.wait_for(lambda: not session.program_stopped() and session.program_waits(),
                                 "the key wait in the foreground")
                self.assertFalse(self.converted())
                shown = self.read("log.txt").decode() if os.path.exists(self.path("log.txt")) else \
                    "\r\n".join(session.screen()) + "\r\n"
                self.assertIn(TITLE + "\r\n" + PROMPT_LINE + "\r\n", shown)
                session.send_keys(key)
                session.wait_for_shell(typed=left_for_shell)
                self.assertTrue(self.converted())
                if left_for_shell:
                    session.send_keys("C-u")
                    session.wait_for(session.prompt_at_cursor, "the shell prompt")
                self.assertEqual(session.terminal_modes(), modes)
                session.close()

    def test_sent_to_the_background_at_the_key_wait_the_shell_s_typing_does_not_end_it(self):
        session = self.open_session()
        modes = shell_modes(session)
        session.run_command("./korvidal")
        self.wait_at_prompt(session)
        os.kill(session.program_pid(), signal.SIGTSTP)
        session.wait_for(session.prompt_at_cursor, "the shell after the stop")
        session.run_command("bg")
        session.wait_for(lambda: session.prompt_at_cursor() and any(row.startswith("[1]+") for row in session.screen()),
                         "the job going on in the background")
        # The keys typed for the shell reach it, and the program, which
        # needs its keyboard, stops again.
        session.run_command("echo typed for the shell")
        session.wait_for(lambda: session.prompt_at_cursor() and "typed for the shell" in session.screen(),
                         "the command's output")
        session.wait_for(session.program_stopped, "the job to stop again")
        self.assertFalse(self.converted())
        self.assertEqual(session.terminal_modes(), modes)
        session.run_command("fg")
        session.wait_for(lambda: not session.program_stopped() and session.program_waits(),
                         "the key wait in the foreground")
        self.assertFalse(self.converted())
        session.send_keys("b")
        session.wait_for(lambda: not session.program_running() and session.cursor()[0] == len(PROMPT) + 1,
                         "the shell after the program")
        self.assertTrue(self.converted())
        self.assertEqual(session.terminal_modes(), modes)

    def test_where_no_shell_can_continue_it_it_ends_without_converting(self):
        # The outer subshell ends at once: the program's process group is
        # left without a parent in the session, and its stop is thrown away.
        session = self.open_session()
        modes = shell_modes(session)
        session.run_command("( (sleep 0.3; echo a | ./korvidal > log.txt; echo $? > status.txt) & )")
        session.wait_for(lambda: os.path.exists(self.path("status.txt")) and self.read("status.txt").endswith(b"\n"),
                         "the program to end")
        self.assertEqual(self.read("status.txt"), b"0\n")
        self.assertFalse(self.converted())
        self.assertEqual(self.read("log.txt"), (TITLE + "\r\n" + PROMPT_LINE + "\r\n").encode())
        session.wait_for(session.prompt_at_cursor, "the shell prompt")
        self.assert_only_shell_rows(session)
        self.assertEqual(session.terminal_modes(), modes)


def rows_from(screen, first):
    """The rows from the one that starts with `first` on, up to the last
    one that is not empty."""
    start = next(i for i, row in enumerate(screen) if row.startswith(first))
    end = max(i for i, row in enumerate(screen) if row) + 1
    return screen[start:end]


class ContinuedInTheBackgroundTest(TerminalTestCase):
    """Stopped in the middle of a run and continued in the background (`bg`
    or `kill -CONT`): the terminal is the shell's until the program is in
    the foreground again, and set up anew before its next line there."""

    def setUp(self):
        super().setUp()
        os.symlink(korvidal_binary(), self.path("korvidal"))

    def read(self, name):
        with open(self.path(name), "rb") as file:
            return file.read()

    def fresh_fifo(self, name):
        """No NAMES.H and DEFS.CON but the FIFO `name`, one of them."""
        for old in ("NAMES.H", "DEFS.CON"):
            if os.path.lexists(self.path(old)):
                os.remove(self.path(old))
        os.mkfifo(self.path(name))

    def start_conversion(self, session):
        session.run_command("./korvidal")
        self.wait_at_prompt(session)
        session.send_keys("a")

    def continue_in_the_background(self, session, stop_signal, how):
        os.kill(session.program_pid(), stop_signal)
        session.wait_for(session.prompt_at_cursor, "the shell after the stop")
        if how == "bg":
            session.run_command("bg")
            session.wait_for(lambda: session.prompt_at_cursor()
                             and any(row.startswith("[1]+ ./korvidal &") for row in session.screen()),
                             "the job going on in the background")
        else:
            os.kill(session.program_pid(), signal.SIGCONT)
        session.wait_for(lambda: not session.program_stopped(), "the program to go on")

    def assert_terminal_is_the_shell_s(self, session, modes):
        """The shell's modes, the cursor shown, the terminal's own colours
        and the whole screen scrolling: a command's output is in the default
        colours and reaches the bottom row."""
        session.wait_for(lambda: session.program_pid() is None and session.prompt_at_cursor(),
                         "the shell prompt after the program")
        self.assertEqual(session.terminal_modes(), modes)
        self.assertTrue(session.cursor()[2], "the cursor is still hidden")
        session.run_command("seq 101 %d" % (100 + session.height))
        last = "%d" % (100 + session.height)
        session.wait_for(lambda: session.screen()[-2:] == [last, PROMPT.rstrip()], "seq output at the very bottom")
        cells = cells_with_colours(session.screen_with_colours())
        self.assertEqual({(fg, bg) for _, fg, bg in cells[-2]}, {(39, 49)}, "the colours are still set")

    # (how it is stopped and continued, what the rest of DEFS.CON is, the
    # rows from the shell's echo of the job by fg on)
    GO_ON_CASES = [
        ("SIGTSTP, bg", signal.SIGTSTP, "bg", b"define B 2\r\n", ["./korvidal", CLOSING_1, CLOSING_2, PROMPT.rstrip()]),
        ("SIGTSTP, bg, an item too long", signal.SIGTSTP, "bg", b"define " + b"x" * 32760 + b"\r\n",
         ["./korvidal", "", ILLEGAL_FUNCTION_CALL_REPORT, "", HIT_ANY_KEY]),
        ("SIGSTOP, kill -CONT", signal.SIGSTOP, "kill", b"define B 2\r\n",
         ["./korvidal", CLOSING_1, CLOSING_2, PROMPT.rstrip()]),
        ("SIGSTOP, kill -CONT, an item too long", signal.SIGSTOP, "kill", b"define " + b"x" * 32760 + b"\r\n",
         ["./korvidal", "", ILLEGAL_FUNCTION_CALL_REPORT, "", HIT_ANY_KEY]),
    ]

    def test_stopped_in_the_conversion_continued_in_the_background_then_fg_the_lines_go_below_the_shell_s(self):
        # DEFS.CON is a pipe that the test holds open: the conversion waits
        # for its rest, which comes only after fg. Meanwhile the shell writes
        # its rows; after fg the program's lines come below them, and a
        # failure's exit prompt takes its key in raw mode: "z" is not echoed
        # and ends it, and the shell's next command line is whole.
        for what, stop_signal, how, rest, rows_after in self.GO_ON_CASES:
            with self.subTest(what):
                self.fresh_fifo("DEFS.CON")
                feed = os.open(self.path("DEFS.CON"), os.O_RDWR | os.O_NONBLOCK)
                try:
                    os.write(feed, b"define A 1\r\n")
                    session = self.open_session(80, 25)
                    modes = shell_modes(session)
                    self.start_conversion(session)
                    session.wait_for_text(CONVERTING)
                    session.wait_for(lambda: session.program_sleeps_in("pipe"), "the conversion to read on")
                    stopped = session.cursor()[1]
                    self.continue_in_the_background(session, stop_signal, how)
                    self.assertEqual(session.terminal_modes(), modes)
                    session.run_command("fg")
                    session.wait_for(lambda: "./korvidal" in session.screen()[stopped:]
                                     and session.program_sleeps_in("pipe"), "the job in the foreground")
                    # Blocking writes: the long item is more than the pipe holds.
                    os.set_blocking(feed, True)
                    os.write(feed, rest)
                finally:
                    os.close(feed)
                if rows_after[-1] == HIT_ANY_KEY:
                    session.wait_for(lambda: HIT_ANY_KEY in session.screen() and session.program_blocks_for_a_key(),
                                     "the exit prompt's wait after its pause")
                    session.send_keys("z")
                    session.wait_for(lambda: session.program_pid() is None, "the exit prompt's key to end it")
                    session.run_command("echo whole")
                    session.wait_for(lambda: session.prompt_at_cursor() and "whole" in session.screen(),
                                     "the shell's next command")
                    rows_after = rows_after + ["$ echo whole", "whole", PROMPT.rstrip()]
                else:
                    session.wait_for(lambda: session.program_pid() is None and session.prompt_at_cursor(),
                                     "the shell after the program")
                screen = session.screen()
                self.assertEqual(screen[stopped].split(), ["[1]+", "Stopped", "./korvidal"])
                shell_rows = ["$ bg", "[1]+ ./korvidal &", "$ fg"] if how == "bg" else ["$ fg"]
                self.assertEqual(screen[stopped + 1:stopped + 1 + len(shell_rows)], shell_rows)
                shown = rows_from(screen, "./korvidal")
                self.assertEqual(len(shown), len(rows_after), "\n".join(screen))
                for row, expected in zip(shown, rows_after):
                    if expected == ILLEGAL_FUNCTION_CALL_REPORT:
                        self.assertRegex(row, expected)
                    else:
                        self.assertEqual(row, expected)
                if rows_after[1] == CLOSING_1:
                    self.assertEqual(self.read("NAMES.H"), names_h(b"define A 1", b"define B 2"))
                self.assertEqual(session.terminal_modes(), modes)
                session.close()

    # (how it is stopped, whether the shell brings it back to the foreground
    # before its end, whether output from the background stops a job)
    END_CASES = [
        ("SIGTSTP, never brought back", signal.SIGTSTP, False, False),
        ("SIGSTOP, never brought back", signal.SIGSTOP, False, False),
        ("SIGSTOP, never brought back, with tostop", signal.SIGSTOP, False, True),
        ("SIGSTOP, fg before the end", signal.SIGSTOP, True, False),
    ]

    def test_stopped_after_the_last_line_and_ended_in_the_background_the_terminal_is_put_back(self):
        # NAMES.H is a pipe that holds one block less than the file: its last
        # block goes out when the file is closed, after the closing lines,
        # and waits there until the test reads the pipe.
        if F_SETPIPE_SZ is None:
            self.skipTest("the size of a pipe can be set on Linux only")
        for what, stop_signal, brought_back, tostop in self.END_CASES:
            with self.subTest(what):
                self.fresh_fifo("NAMES.H")
                reader = os.open(self.path("NAMES.H"), os.O_RDONLY | os.O_NONBLOCK)
                try:
                    capacity = fcntl(reader, F_SETPIPE_SZ, 4096)
                    definitions, expected = define_file_for_output(capacity + 100)
                    self.write_definitions(definitions)
                    session = self.open_session(80, 25)
                    if tostop:
                        session.run_command("stty tostop")
                    modes = shell_modes(session)
                    self.start_conversion(session)
                    session.wait_for(lambda: CLOSING_2 in session.screen() and session.program_sleeps_in("pipe"),
                                     "the last block to wait for room")
                    self.continue_in_the_background(session, stop_signal, "kill")
                    if brought_back:
                        session.run_command("fg")
                        session.wait_for(lambda: "./korvidal" in session.screen(), "the job in the foreground")
                    self.assertEqual(read_until(reader, len(expected)), expected)
                finally:
                    os.close(reader)
                if not brought_back:
                    # The shell tells of the job's end before its next prompt.
                    session.wait_for(lambda: session.program_pid() is None, "the program to end")
                    session.send_keys("Enter")
                    session.wait_for(lambda: session.prompt_at_cursor()
                                     and any(row.startswith("[1]+  Done") for row in session.screen()),
                                     "the shell's notice of the end")
                self.assert_terminal_is_the_shell_s(session, modes)
                session.close()


def read_until(fd, length):
    """Reads the pipe `fd` until `length` bytes have come, or it ends, or the
    deadline passes."""
    data = b""
    end = time.monotonic() + DEADLINE_SECONDS
    while len(data) < length:
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, length - len(data))
        if not chunk:
            break
        data += chunk
    return data


if __name__ == "__main__":
    unittest.main()
