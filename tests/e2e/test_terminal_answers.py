"""The terminal's answers to the start-up requests, on a pseudo-terminal
whose other end the test plays: answers that come late, in pieces, only in
part or never are never taken for a key; a terminal that hangs up never
starts a conversion; signals end or stop the program with the terminal put
back."""

import os
import signal
import unittest

from tests.e2e import program_texts
from tests.e2e.korvidal_run import keys_put_back_lost
from tests.e2e.pty_terminal import (ATTRIBUTES, CURSOR_HIDDEN, CURSOR_SHOWN, PUT_BACK, PtyTestCase,
                                    cursor_answer)


class LateAnswerTest(PtyTestCase):
    def answers(self):
        return cursor_answer(self.HEIGHT, 1) + CURSOR_SHOWN + ATTRIBUTES

    def test_a_terminal_that_never_answers(self):
        for key, converts in ((b"a", True), (b"x", False)):
            with self.subTest(key=key):
                self.start()
                self.wait_for_requests()
                self.wait_for_key_wait()
                self.still_waiting_after(0.3)
                self.type(key)
                self.assertEqual(self.finish(), 0)
                self.assertEqual(self.converted(), converts)

    def test_a_terminal_that_answers_the_cursor_request_only(self):
        # Until the device attributes answer has come, every answer of the
        # cursor's shape is taken out, also F3 with Shift (ESC [ 1 ; 2 R).
        for key, converts in ((b"a", True), (b"x", False)):
            with self.subTest(key=key):
                self.start()
                self.wait_for_requests()
                self.type(cursor_answer(3, 1))
                self.wait_for_key_wait()
                self.type(cursor_answer(3, 1))
                self.type(b"\x1b[1;2R")
                self.still_waiting_after(0.3)
                self.type(key)
                self.assertEqual(self.finish(), 0)
                self.assertEqual(self.converted(), converts)

    def test_after_the_last_answer_f3_with_shift_is_a_key(self):
        self.start()
        self.wait_for_requests()
        self.type(self.answers())
        self.wait_for_key_wait()
        self.type(b"\x1b[1;2R")
        self.assertEqual(self.finish(), 0)
        self.assertTrue(self.converted())

    def test_keys_typed_before_late_answers(self):
        # (typed before the answers, typed after them, whether it converts)
        for early, later, converts in ((b"x", b"a", False), (b"a", b"x", True)):
            with self.subTest(early=early):
                self.start()
                self.wait_for_requests()
                self.type(early)
                self.read_for(0.4)
                self.type(self.answers())
                self.still_waiting_after(0.3)
                self.type(later)
                self.assertEqual(self.finish(), 0)
                self.assertEqual(self.converted(), converts)

    def test_the_cursor_ends_as_the_terminal_said_it_was(self):
        # (what the terminal answers about its cursor, the last bytes)
        cases = [(CURSOR_SHOWN, b"\x1b[?25h"), (CURSOR_HIDDEN, b"\x1b[?25l"), (b"", b"\x1b[?25h")]
        for visibility, last in cases:
            with self.subTest(visibility=visibility):
                self.start()
                self.wait_for_requests()
                self.type(cursor_answer(1, 1) + visibility + ATTRIBUTES)
                self.wait_for_key_wait()
                self.type(b"x")
                self.assertEqual(self.finish(), 0)
                self.assertTrue(self.output.endswith(PUT_BACK[:-len(last)] + last), self.output[-40:])


class SplitAnswerTest(PtyTestCase):
    """A terminal on a slow link: its answers come late, in pieces far
    apart, or after the key that ends the run. Within three seconds of the
    requests none of it is ever a key (NAMES.H stays as it was unless a key
    converts), and none of it reaches the shell: a reader of the terminal
    after the program gets only the keys typed for it."""

    OLD_NAMES = b"#define OLD 1\r\n"
    CURSOR = cursor_answer(5, 10)
    XTERM_ATTRIBUTES = b"\x1b[?62;22c"
    ANSWERS = CURSOR + CURSOR_SHOWN + XTERM_ATTRIBUTES
    ATTRIBUTES_CUT = len(CURSOR + CURSOR_SHOWN) + 7  # after Esc [ ? 6 2 ; 2
    # (what, what the terminal sends and when, in seconds after the
    # requests, whether it converts, what the shell gets)
    CASES = [
        ("x, the answers 0.7 s late", [(0.3, b"x"), (0.7, ANSWERS)], False, b""),
        ("x, the answers 2.5 s late", [(0.3, b"x"), (2.5, ANSWERS)], False, b""),
        ("a space, the answers 1.2 s late", [(0.3, b" "), (1.2, ANSWERS)], True, b""),
        ("x and keys for the shell, the answers 1.5 s late", [(0.3, b"xls\r"), (1.5, ANSWERS)], False, b"ls\r"),
        ("the cursor answer cut after Esc [ 5 ; for 1.5 s", [(0.3, ANSWERS[:5]), (1.8, ANSWERS[5:]), (2.0, b"x")],
         False, b""),
        ("the attributes cut for 2 s", [(0.3, ANSWERS[:ATTRIBUTES_CUT]), (2.3, ANSWERS[ATTRIBUTES_CUT:]),
                                        (2.5, b"x")], False, b""),
        ("a lone Esc, the rest 1.2 s later", [(0.3, ANSWERS[:1]), (1.5, ANSWERS[1:]), (1.7, b"x")], False, b""),
        ("pieces 0.7 s apart", [(0.3, ANSWERS[:3]), (1.0, ANSWERS[3:12]), (1.7, ANSWERS[12:]), (1.9, b"x")],
         False, b""),
        ("after the answers a lone Esc is the Esc key", [(0.3, ANSWERS), (0.6, b"\x1b")], True, b""),
    ]

    def start(self, **options):
        with open(self.path("NAMES.H"), "wb") as out:
            out.write(self.OLD_NAMES)
        super().start(**options)

    def converted(self):
        with open(self.path("NAMES.H"), "rb") as names:
            return names.read() != self.OLD_NAMES

    def quits_after(self, pieces):
        self.type_spaced(pieces)
        self.still_waiting_after(0.3)
        self.type(b"x")
        self.assertEqual(self.finish(), 0)
        self.assertFalse(self.converted())
        self.assertNotIn(b"Opening", self.output)

    def test_every_byte_of_the_answers_on_its_own(self):
        self.start()
        self.wait_for_requests()
        self.wait_for_key_wait()
        self.quits_after([(0.03, self.ANSWERS[i:i + 1]) for i in range(len(self.ANSWERS))])

    def test_keys_typed_while_the_answers_are_due(self):
        # A terminal that never answers: every key still ends the wait and
        # converts, Esc alone included; only x quits.
        keys = ((b"a", True), (b"\x1b[A", True), (b"\x1b[15~", True), (b"\x1bx", True), (b"\x1b", True),
                (b"x", False))
        for key, converts in keys:
            with self.subTest(key=key):
                self.start()
                self.wait_for_requests()
                self.wait_for_key_wait()
                self.type(key)
                self.assertEqual(self.finish(), 0)
                self.assertEqual(self.converted(), converts)

    def test_late_and_split_answers_are_never_keys_and_never_reach_the_shell(self):
        for what, pieces, converts, left in self.CASES:
            with self.subTest(what):
                if left and keys_put_back_lost():
                    self.skipTest(keys_put_back_lost())
                self.start(keep_terminal=True)
                self.wait_for_requests()
                self.wait_for_key_wait()
                self.type_at(self.requests_seen, pieces)
                self.assertEqual(self.finish(), 0)
                self.assertEqual(self.converted(), converts)
                self.assertEqual(b"Opening" in self.output, converts)
                self.assertEqual(self.left_for_the_shell(), left)


class HangUpTest(PtyTestCase):
    def test_a_hang_up_during_the_key_wait_never_converts(self):
        # (signals ignored at start, the end: exit code or minus the signal)
        for ignored, end in (((signal.SIGHUP,), 0), ((), -signal.SIGHUP)):
            with self.subTest(sighup_ignored=bool(ignored)):
                self.start(ignore=ignored)
                self.wait_for_requests()
                self.type(cursor_answer(1, 1) + ATTRIBUTES)
                self.wait_for_key_wait()
                self.close_master()
                self.assertEqual(self.finish(), end)
                self.assertFalse(self.converted())

    def test_a_hang_up_ends_the_exit_prompt(self):
        os.remove(self.path("DEFS.CON"))
        self.start(ignore=(signal.SIGHUP,))
        self.wait_for_requests()
        self.type(cursor_answer(1, 1) + ATTRIBUTES)
        self.wait_for_key_wait()
        self.type(b"a")
        self.read_until(lambda: program_texts.HIT_ANY_KEY in self.output, "the exit prompt")
        self.read_for(0.5)  # the pause
        self.assertIsNone(self.program.poll())
        self.close_master()
        self.assertEqual(self.finish(), 53)


class SignalTest(PtyTestCase):
    def test_a_crash_signal_puts_the_terminal_back_and_still_dumps_core(self):
        with open("/proc/sys/kernel/core_pattern") as pattern:
            core_files = not pattern.read().startswith("|")
        for number in (signal.SIGSEGV, signal.SIGABRT, signal.SIGUSR1):
            with self.subTest(number.name):
                self.start(core_dumps=True)
                self.wait_for_requests()
                self.type(cursor_answer(1, 1) + ATTRIBUTES)
                self.wait_for_key_wait()
                os.kill(self.program.pid, number)
                status = self.wait_status()
                self.assertTrue(os.WIFSIGNALED(status))
                self.assertEqual(os.WTERMSIG(status), number)
                if core_files and number != signal.SIGUSR1:
                    self.assertTrue(os.WCOREDUMP(status), "no core dump")
                self.assertTrue(self.output.endswith(PUT_BACK), self.output[-40:])
                self.assertFalse(self.converted())


if __name__ == "__main__":
    unittest.main()
