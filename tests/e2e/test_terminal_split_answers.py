"""A slow link's answers cut in pieces far apart: the pieces are never a
key, and after the answers a lone Esc is the Esc key
(tests/e2e/slow_link.py)."""

import unittest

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


if __name__ == "__main__":
    unittest.main()
