"""The key wait and the key read on a real terminal (tmux): which keys quit,
keys typed before the prompt, redirected standard handles, and the shell
after the program."""

import os
import unittest

from tests.e2e.korvidal_run import keys_put_back_lost
from tests.e2e.tmux_session import (CLEAR, CLOSING_2, KEY_AWAITED, PROMPT, PROMPT_LINE, TITLE, TerminalTestCase)


class KeyDecisionTest(TerminalTestCase):
    # tmux key name, whether the program quits
    KEYS = [
        ("x", True),
        ("X", True),
        ("a", False),
        ("Enter", False),
        ("Escape", False),
        ("F1", False),
        ("Up", False),
        ("M-x", False),  # Alt+X: 0 and 45, not the letter
        ("C-c", False),  # byte 3: the program is not interrupted
        ("BSpace", False),
        ("é", False),  # one key of two UTF-8 bytes
    ]

    def test_only_x_and_capital_x_quit(self):
        for key, quits in self.KEYS:
            with self.subTest(key):
                if os.path.exists(self.path("NAMES.H")):
                    os.remove(self.path("NAMES.H"))
                session = self.open_session()
                session.start_program(before=CLEAR)
                self.wait_at_prompt(session)
                session.send_keys(key)
                session.wait_for_shell()
                self.assertEqual(self.converted(), not quits)
                screen = session.screen()
                self.assertEqual(CLOSING_2 in screen, not quits)
                self.assertFalse(any("Terminated" in row or "^C" in row for row in screen))
                session.close()


class TypedAheadTest(TerminalTestCase):
    """A key typed before the prompt needs a new key press to end the wait;
    read_key() then returns the oldest key, and what it does not take stays
    for the shell."""

    def run_with_typed_ahead(self, typed_ahead, later_key, left_for_shell, terminal_type=None):
        session = self.open_session()
        before = CLEAR + (("; export TERM=" + terminal_type) if terminal_type else "")
        session.start_program(before=before + "; sleep 1")
        session.wait_for(lambda: session.foreground_command() == "sleep", "the sleep before the program")
        session.type_text(typed_ahead)
        self.wait_at_prompt(session)
        self.assertTrue(session.program_running(), "the typed-ahead key ended the wait")
        session.send_keys(later_key)
        session.wait_for_shell(typed=left_for_shell)
        return session

    def test_typed_ahead_x_then_any_key_quits_and_the_later_key_stays_for_the_shell(self):
        for terminal_type in (None, "dumb"):
            with self.subTest(terminal_type or "tmux"):
                session = self.run_with_typed_ahead("x", "a", "a", terminal_type)
                self.assertFalse(self.converted())
                session.close()

    def test_typed_ahead_a_then_x_converts_and_the_x_stays_for_the_shell(self):
        for terminal_type in (None, "dumb"):
            with self.subTest(terminal_type or "tmux"):
                session = self.run_with_typed_ahead("a", "x", "x", terminal_type)
                self.assertTrue(self.converted())
                os.remove(self.path("NAMES.H"))
                session.close()

    def test_several_typed_ahead_keys_are_kept_in_order(self):
        # "bx" typed ahead: read_key() takes b (conversion), the x and the later
        # c reach the shell in order.
        if keys_put_back_lost():
            self.skipTest(keys_put_back_lost())
        session = self.run_with_typed_ahead("bx", "c", "xc")
        self.assertTrue(self.converted())


class ShellAfterTest(TerminalTestCase):
    def test_shell_works_normally_after_the_program(self):
        for key in ("x", "a"):
            with self.subTest(key):
                session = self.open_session(40, 8)
                session.start_program(before=CLEAR)
                self.wait_at_prompt(session)
                session.send_keys(key)
                session.wait_for_shell()
                # Typed text echoes, Enter runs it, output lands below.
                session.type_text("echo hel''lo")
                session.wait_for(lambda: session.cursor_line() == PROMPT + "echo hel''lo", "the echoed command")
                session.send_keys("Enter")
                session.wait_for(lambda: "hello" in session.screen() and session.prompt_at_cursor(),
                                 "the command's output")
                screen = session.screen()
                row = session.cursor()[1]
                self.assertEqual(screen[row - 3:row], [PROMPT + "echo hel''lo", "hello", PROMPT.rstrip()])
                self.assertTrue(session.cursor()[2])
                session.close()


class RedirectedHandlesTest(TerminalTestCase):
    def test_standard_output_to_a_file_still_waits_for_a_key_on_the_terminal(self):
        session = self.open_session()
        session.start_program(before=CLEAR, redirections="> out.txt")
        # Only the line that says a key is awaited, the cursor left alone
        # (the line is out before the wait begins; the terminal may show it
        # a moment later).
        session.wait_for(lambda: session.program_waits() and session.screen()[0] == KEY_AWAITED, "the key wait")
        self.assertEqual(session.screen(), [KEY_AWAITED] + [""] * 24)
        self.assertTrue(session.cursor()[2])
        with open(self.path("out.txt"), "rb") as out:
            self.assertEqual(out.read(), (TITLE + "\r\n" + PROMPT_LINE + "\r\n").encode())
        session.send_keys("a")
        session.wait_for_shell()
        self.assertTrue(self.converted())
        with open(self.path("out.txt"), "rb") as out:
            self.assertTrue(out.read().endswith((CLOSING_2 + "\r\n").encode()))
        self.assertEqual(session.screen()[:3], [KEY_AWAITED, PROMPT.rstrip(), ""])

    def test_standard_input_from_a_file_gives_the_key_after_a_key_press_on_the_terminal(self):
        # (first byte of the file, whether the program quits)
        for first_byte, quits in (("x", True), ("a", False)):
            with self.subTest(first_byte):
                if os.path.exists(self.path("NAMES.H")):
                    os.remove(self.path("NAMES.H"))
                with open(self.path("keys.txt"), "w") as keys:
                    keys.write(first_byte)
                session = self.open_session()
                session.start_program(before=CLEAR, redirections="< keys.txt")
                self.wait_at_prompt(session)
                self.assertEqual(session.screen()[:2], [TITLE, PROMPT_LINE])
                self.assertFalse(session.cursor()[2])
                # The key on the terminal only ends the wait: the key read
                # takes the file's byte, and the terminal's key goes to the shell.
                session.send_keys("q")
                session.wait_for_shell(typed="q")
                self.assertEqual(self.converted(), not quits)
                session.close()


if __name__ == "__main__":
    unittest.main()
