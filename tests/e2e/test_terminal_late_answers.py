"""A slow link's answers that come late but whole, or a byte at a time,
after the key or before it: never a key, never for the shell
(tests/e2e/slow_link.py)."""

import unittest

from tests.e2e.slow_link import SlowLinkTestCase

ANSWERS = SlowLinkTestCase.ANSWERS


class LateWholeAnswerTest(SlowLinkTestCase):
    def test_every_byte_of_the_answers_on_its_own(self):
        self.start()
        self.wait_for_requests()
        self.wait_for_key_wait()
        self.quits_after([(0.03, ANSWERS[i:i + 1]) for i in range(len(ANSWERS))])

    def test_late_answers_are_never_keys_and_never_reach_the_shell(self):
        self.check_answers_never_keys_and_never_for_the_shell([
            ("x, the answers 0.7 s late", [(0.3, b"x"), (0.7, ANSWERS)], False, b""),
            ("x, the answers 2.5 s late", [(0.3, b"x"), (2.5, ANSWERS)], False, b""),
            ("a space, the answers 1.2 s late", [(0.3, b" "), (1.2, ANSWERS)], True, b""),
            ("x and keys for the shell, the answers 1.5 s late", [(0.3, b"xls\r"), (1.5, ANSWERS)], False,
             b"ls\r"),
        ])


if __name__ == "__main__":
    unittest.main()
