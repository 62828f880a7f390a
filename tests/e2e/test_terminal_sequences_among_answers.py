"""Keys that send an escape sequence (an arrow, F5, Alt+x) typed while the
answers are still due, on a terminal that never answers: each is a key at
once and converts (tests/e2e/slow_link.py)."""

import unittest

from tests.e2e.slow_link import SlowLinkTestCase


class SequencesAmongAnswersTest(SlowLinkTestCase):
    def test_key_sequences_typed_while_the_answers_are_due(self):
        self.check_keys_end_the_wait(((b"\x1b[A", True), (b"\x1b[15~", True), (b"\x1bx", True)))


if __name__ == "__main__":
    unittest.main()
