"""Keys of one byte typed while the answers are still due, on a terminal
that never answers: each ends the wait at once, Esc alone included, and
only x quits (tests/e2e/slow_link.py)."""

import unittest

from tests.e2e.slow_link import SlowLinkTestCase


class KeysAmongAnswersTest(SlowLinkTestCase):
    def test_keys_of_one_byte_typed_while_the_answers_are_due(self):
        self.check_keys_end_the_wait(((b"a", True), (b"\x1b", True), (b"x", False)))


if __name__ == "__main__":
    unittest.main()
