"""A terminal that never answers the start-up requests: the program is run
on a bare pseudo-terminal whose other end stays silent, and what it writes
is played on a small screen model of the few controls it may use."""

import os
import unittest

from tests.e2e.pty_terminal import PtyTestCase
from tests.e2e.tmux_session import PROMPT_LINE, TITLE


class SilentTerminalTest(PtyTestCase):
    def test_no_answer_takes_the_cursor_as_on_the_bottom_row(self):
        self.start()
        self.wait_for_requests()
        # The x must come after the key wait has begun: one typed before it
        # would be a key typed ahead, which does not end the wait.
        self.wait_for_key_wait()
        # Bottom row at column 1 was assumed: the lines end above the
        # bottom row, which is left as it was.
        screen = self.screen_after_output()
        self.assertEqual(screen.text()[3:], [TITLE, PROMPT_LINE[:39], PROMPT_LINE[40:], "", "bottom"])
        self.assertFalse(screen.visible)

        os.write(self.master, b"x")
        self.assertEqual(self.finish(), 0)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "NAMES.H")))
        # Put back: the whole screen scrolls again, the cursor is shown at
        # the start of the row after the last line.
        screen = self.screen_after_output()
        self.assertEqual((screen.top, screen.bottom), (1, self.HEIGHT))
        self.assertTrue(screen.visible)
        self.assertEqual((screen.row, screen.column), (self.HEIGHT - 1, 1))
        self.assertEqual(screen.text()[3:], [TITLE, PROMPT_LINE[:39], PROMPT_LINE[40:], "", "bottom"])


if __name__ == "__main__":
    unittest.main()
