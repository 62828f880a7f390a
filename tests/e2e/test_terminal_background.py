"""A run that does not have the terminal (tmux, interactive bash): started
in the background it stops as a job does until `fg`, and where no shell can
ever give it the terminal it ends without converting. Either way the shell
keeps its own modes and sees nothing of the program."""

import os
import signal
import unittest

from tests.e2e.tmux_session import CLEAR, PROMPT, PROMPT_LINE, TITLE, TerminalTestCase, korvidal_binary


class BackgroundRunTest(TerminalTestCase):
    def setUp(self):
        super().setUp()
        # A short command line, so that no row of the shell's wraps.
        os.symlink(korvidal_binary(), self.path("korvidal"))

    def shell_modes(self, session):
        """The modes of the shell's line editor, read at its prompt."""
        session.run_command(CLEAR)
        session.wait_for(session.prompt_at_cursor, "the shell prompt")
        return session.terminal_modes()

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
                modes = self.shell_modes(session)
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
        modes = self.shell_modes(session)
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
        modes = self.shell_modes(session)
        session.run_command("( (sleep 0.3; echo a | ./korvidal > log.txt; echo $? > status.txt) & )")
        session.wait_for(lambda: os.path.exists(self.path("status.txt")) and self.read("status.txt").endswith(b"\n"),
                         "the program to end")
        self.assertEqual(self.read("status.txt"), b"0\n")
        self.assertFalse(self.converted())
        self.assertEqual(self.read("log.txt"), (TITLE + "\r\n" + PROMPT_LINE + "\r\n").encode())
        session.wait_for(session.prompt_at_cursor, "the shell prompt")
        self.assert_only_shell_rows(session)
        self.assertEqual(session.terminal_modes(), modes)


if __name__ == "__main__":
    unittest.main()
