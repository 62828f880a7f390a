"""The terminal's answers to the start-up requests, on a pseudo-terminal
whose other end the test plays: answers that come late, only in part or
never are never taken for a key; a terminal that hangs up never starts a
conversion; signals end the program with the terminal put back; keys
typed while the held ones go back come after them. A slow
link's answers, late and in pieces, are in test_terminal_late_answers and
test_terminal_split_answers, keys typed while they are due in
test_terminal_keys_among_answers and test_terminal_sequences_among_answers
(tests/e2e/slow_link.py)."""

import fcntl
import os
import resource
import signal
import struct
import termios
import time
import unittest

from tests.e2e import program_texts
from tests.e2e.korvidal_run import emulator, keys_put_back_lost, sanitizer_build
from tests.e2e.pty_terminal import (ATTRIBUTES, CURSOR_HIDDEN, CURSOR_SHOWN, PUT_BACK, PtyTestCase,
                                    cursor_answer)
from tests.e2e.tmux_session import DEADLINE_SECONDS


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


    def test_a_key_wait_that_fails_never_converts(self):
        # A limit of no open files makes poll() refuse to watch the
        # terminal; a continue wakes the program into a new wait, which
        # fails. No key can come from such a wait: the end is a hang-up's.
        if os.environ.get("KORVIDAL_KEY_WAIT") == "select":
            self.skipTest("select() takes no limit on open files into account, so its failure cannot be caused")
        if emulator():
            self.skipTest("under %s the limit on open files binds the emulator too" % emulator())
        if sanitizer_build():
            self.skipTest("a sanitizer build's checks open a pipe, which fails at a limit of no open files")
        self.start()
        self.wait_for_requests()
        self.type(cursor_answer(1, 1) + ATTRIBUTES)
        self.wait_for_key_wait()
        _, most = resource.prlimit(self.program.pid, resource.RLIMIT_NOFILE)
        resource.prlimit(self.program.pid, resource.RLIMIT_NOFILE, (0, most))
        os.kill(self.program.pid, signal.SIGCONT)
        self.assertEqual(self.finish(), 0)
        self.assertFalse(self.converted())
        self.assertNotIn(b"Opening", self.output)
        self.assertTrue(self.output.endswith(PUT_BACK), self.output[-40:])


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

    def test_keys_typed_ahead_go_back_to_the_shell_at_an_end_by_a_signal(self):
        # Typed before the answers or after them, before the key wait: the
        # program holds them, and SIGTERM gives them back in order.
        if keys_put_back_lost():
            self.skipTest(keys_put_back_lost())
        answers = cursor_answer(1, 1) + ATTRIBUTES
        for typed in (b"ab" + answers, answers + b"ab"):
            with self.subTest(typed=typed):
                self.start(keep_terminal=True)
                self.wait_for_requests()
                self.type(typed)
                self.wait_for_key_wait()
                self.still_waiting_after(0.2)
                os.kill(self.program.pid, signal.SIGTERM)
                self.assertEqual(self.finish(), -signal.SIGTERM)
                self.assertTrue(self.output.endswith(PUT_BACK), self.output[-40:])
                self.assertEqual(self.left_for_the_shell(), b"ab")

class PutBackOrderTest(PtyTestCase):
    def queued_for_the_shell(self):
        return struct.unpack("i", fcntl.ioctl(self.terminal, termios.FIONREAD, b"\0" * 4))[0]

    def ended(self):
        """Whether the program has ended, leaving it for finish() to reap."""
        return os.waitid(os.P_PID, self.program.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None

    def wait_for_queue(self, condition):
        """Until the terminal's input queue holds as many bytes as
        `condition` wants, or the program has ended."""
        end = time.monotonic() + DEADLINE_SECONDS
        while not condition(self.queued_for_the_shell()) and not self.ended():
            if time.monotonic() > end:
                self.fail("the queue never held what was awaited")

    def start_with_keys_typed_ahead(self, ahead):
        """Starts the program, types its start-up answers and `ahead` at once,
        and waits until it waits for a key: True then. False when it ended
        first: on a loaded machine the answers can come after the answer
        window has closed, so that the program waits for its key before
        `ahead` arrives and the first of those keys ends the wait. Such a run
        proves nothing either way."""
        self.start(keep_terminal=True)
        self.wait_for_requests()
        self.type(cursor_answer(1, 1) + ATTRIBUTES + ahead)
        self.wait_for_prompt()
        end = time.monotonic() + DEADLINE_SECONDS
        while not self.program_waits():
            if self.ended():
                return False
            if time.monotonic() > end:
                self.fail("the program does not wait for a key")
            time.sleep(0.01)
        return True

    def test_keys_typed_while_the_held_keys_go_back_come_after_them(self):
        # 3000 keys typed ahead of the key wait, b to end it: a, the first
        # of them, converts, and the rest goes back at the end. Each digit is
        # typed once a hundred keys have gone back, and the next once the
        # queue has been read back (or the program has ended). Keys and
        # digits differ in value, so the order the shell gets is plain.
        if keys_put_back_lost():
            self.skipTest(keys_put_back_lost())
        ahead = bytes(ord("a") + i % 23 for i in range(3000))  # a to w: no x
        digits = b"0123456789"
        for _ in range(3):
            if self.start_with_keys_typed_ahead(ahead):
                break
            self.stop(self.program)
            self.close_master()
        else:
            self.fail("three runs in a row ended before their key wait")
        self.type(b"b")
        for digit in digits:
            self.wait_for_queue(lambda queued: queued >= 100)
            self.type(bytes([digit]))
            self.wait_for_queue(lambda queued: queued < 100)
        self.assertEqual(self.finish(), 0)
        self.assertTrue(self.converted())
        self.assertEqual(self.left_for_the_shell(), ahead[1:] + b"b" + digits)


if __name__ == "__main__":
    unittest.main()
