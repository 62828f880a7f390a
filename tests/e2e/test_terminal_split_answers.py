"""A slow link's answers cut in pieces far apart: the pieces are never a
key, and after the answers a lone Esc is the Esc key
(tests/e2e/slow_link.py)."""

import os
import signal
import time
import unittest

from tests.e2e.korvidal_run import keys_put_back_lost
from tests.e2e.slow_link import SlowLinkTestCase

ANSWERS = SlowLinkTestCase.ANSWERS
CUT = SlowLinkTestCase.ATTRIBUTES_CUT


class SplitAnswerTest(SlowLinkTestCase):
    def test_split_answers_are_never_keys_and_never_reach_the_shell(self):
        self.check_answers_never_keys_and_never_for_the_shell([
            ("the cursor answer cut after Esc [ 5 ; for 1.5 s", [(0.3, ANSWERS[:5]), (1.8, ANSWERS[5:]),
                                                                   (2.0, b"x")], False, b""),
            ("the attributes cut for 2 s", [(0.3, ANSWERS[:CUT]), (2.3, ANSWERS[CUT:]), (2.5, b"x")], False, b""),
            ("a lone Esc, the rest 1.2 s later", [(0.3, ANSWERS[:1]), (1.5, ANSWERS[1:]), (1.7, b"x")], False, b""),
            ("pieces 0.7 s apart", [(0.3, ANSWERS[:3]), (1.0, ANSWERS[3:12]), (1.7, ANSWERS[12:]), (1.9, b"x")],
             False, b""),
            ("after the answers a lone Esc is the Esc key", [(0.3, ANSWERS), (0.6, b"\x1b")], True, b""),
        ])

    def test_an_end_by_a_signal_types_back_the_keys_and_no_half_answer(self):
        # Keys typed ahead of the key wait, then the answers cut; SIGTERM
        # comes while their rest is 0.5 s late. The shell gets the keys as
        # at a normal end, and then the rest that arrived after the program
        # (an end by a signal waits for no answer), never the first half.
        if keys_put_back_lost():
            self.skipTest(keys_put_back_lost())
        for what, cut in (("the attributes cut", CUT), ("a lone Esc", 1)):
            with self.subTest(what):
                self.start(keep_terminal=True)
                self.wait_for_requests()
                typed_at = time.monotonic()
                self.type(b"ab" + ANSWERS[:cut])
                self.wait_for_key_wait()
                self.read_for(typed_at + 0.25 - time.monotonic())
                os.kill(self.program.pid, signal.SIGTERM)
                self.assertEqual(self.finish(), -signal.SIGTERM)
                self.type_at(typed_at, [(0.5, ANSWERS[cut:])])
                self.assertEqual(self.left_for_the_shell(), b"ab" + ANSWERS[cut:])
                self.assertFalse(self.converted())


if __name__ == "__main__":
    unittest.main()
