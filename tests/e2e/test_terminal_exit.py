"""The end of a run on a real terminal (tmux): the exit prompt after an
error, the terminal after a fatal signal, and Ctrl+C during a conversion."""

import os
import signal
import subprocess
import unittest

from tests.e2e.tmux_session import (CLEAR, CLOSING_1, HIT_ANY_KEY, PROMPT, PROMPT_LINE, TITLE,
                                    TerminalTestCase, korvidal_binary)


class ExitPromptTest(TerminalTestCase):
    def setUp(self):
        super().setUp()
        os.remove(self.path("DEFS.CON"))

    def test_missing_definitions_report_then_prompt_that_needs_a_key_after_the_pause(self):
        session = self.open_session()
        session.start_program(before=CLEAR)
        self.wait_at_prompt(session)
        session.send_keys("a")
        session.wait_for_text(HIT_ANY_KEY)
        # A key typed during the pause is thrown away and does not end it.
        session.send_keys("b")
        session.wait_for(lambda: session.program_sleeps_in("poll"), "the wait after the pause")
        screen = session.screen()
        self.assertEqual(screen[2:7], ["", "Opening DEFS.CON...", "", screen[5], ""])
        self.assertRegex(screen[5], r"^File not found in module KORVIDAL at address [0-9A-F]{4}:[0-9A-F]{4}$")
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
                self.assertEqual("File not found" in screen, report_on_screen)
                if not report_on_screen:
                    with open(self.path("out.txt"), "rb") as out:
                        self.assertIn(b"File not found in module KORVIDAL", out.read())
                # The terminal's key only ended the wait; with standard input
                # redirected it is left for the shell.
                session.wait_for_shell(typed="" if redirections.startswith(">") else "a")
                session.close()


class FatalSignalTest(TerminalTestCase):
    def test_terminal_is_usable_after_the_program_dies_of_a_signal(self):
        for signal_number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal_number.name):
                session = self.open_session(40, 8)
                session.start_program(before=CLEAR)
                self.wait_at_prompt(session)
                self.assertFalse(session.cursor()[2])
                os.kill(session.program_pid(), signal_number)
                session.wait_for(lambda: not session.program_running(), "the program to die")
                session.wait_for(lambda: session.prompt_at_cursor(), "the shell prompt")
                screen = session.screen()
                self.assertNotIn(HIT_ANY_KEY, "\n".join(screen))
                self.assertNotIn("File not found", "\n".join(screen))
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
                session.close()


class InterruptKeyDuringConversionTest(TerminalTestCase):
    def test_ctrl_c_during_a_long_conversion_leaves_the_same_names_file(self):
        line = b"".join(b"define NAME_%06d %d\r\n" % (i, i) for i in range(50000))
        self.write_definitions(line * 50)  # about 50 MB
        # The file as a run without the key makes it.
        subprocess.run([korvidal_binary()], cwd=self.folder, input=b"a", stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, start_new_session=True, check=True, timeout=600)
        with open(self.path("NAMES.H"), "rb") as names:
            expected = names.read()
        os.remove(self.path("NAMES.H"))

        session = self.open_session()
        session.start_program(before=CLEAR)
        self.wait_at_prompt(session)
        session.send_keys("a")
        session.wait_for_text("Converting...")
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
