"""The message lines on a real terminal screen (tmux): where they land, their
colours, the hidden cursor, and the screen and cursor after the program."""

import os
import unittest

from tests.e2e.tmux_session import (CLEAR, CLOSING_1, CLOSING_2, CONVERTING, OPENING_DEFS, OPENING_NAMES, PROMPT,
                                    PROMPT_LINE, TITLE,
                                    TerminalTestCase, cells_with_colours)

LIGHT_GREY, BLACK = 37, 40
DEFAULT_FOREGROUND, DEFAULT_BACKGROUND = 39, 49


def rows(width, height, *texts):
    """A whole screen: the given rows from the top, blank rows after them."""
    screen = list(texts) + [""] * (height - len(texts))
    assert len(screen) == height and all(len(row) <= width for row in screen)
    return screen


class ScreenPlacementTest(TerminalTestCase):
    # (name, width, height, shell commands that place the cursor, screen while
    # waiting at the prompt, cursor then, screen after the quit key)
    CASES = [
        ("middle_of_the_screen", 80, 25, CLEAR + r"; printf '\n\n\n\n'",
         rows(80, 25, "", "", "", "", TITLE, PROMPT_LINE),
         (1, 7),
         rows(80, 25, "", "", "", "", TITLE, PROMPT_LINE, PROMPT.rstrip())),
        ("column_4_with_room_for_the_title", 80, 25, CLEAR + r"; printf '\nabc'",
         rows(80, 25, "", "abc" + TITLE, PROMPT_LINE),
         (1, 4),
         rows(80, 25, "", "abc" + TITLE, PROMPT_LINE, PROMPT.rstrip())),
        ("column_4_without_room_for_the_title", 40, 8, CLEAR + r"; printf 'abc'",
         rows(40, 8, "abc", TITLE, PROMPT_LINE[:39], PROMPT_LINE[40:]),
         (1, 5),
         rows(40, 8, "abc", TITLE, PROMPT_LINE[:39], PROMPT_LINE[40:], PROMPT.rstrip())),
        # The cursor on the bottom row: the rows above it scroll up once
        # before the title, which keeps the cursor's column; the bottom row
        # is never written.
        ("bottom_row", 80, 25, CLEAR + "; seq 1 24; printf bottom",
         rows(80, 25, *[str(n) for n in range(4, 25)], " " * 6 + TITLE, PROMPT_LINE, "", "bottom"),
         (1, 24),
         rows(80, 25, *[str(n) for n in range(4, 25)], " " * 6 + TITLE, PROMPT_LINE, PROMPT.rstrip(),
              "bottom")),
        # Bottom row, and the title does not fit after "bottom": the row
        # ends first (one scroll), then the pending scroll, then the lines.
        ("bottom_row_without_room_for_the_title", 40, 8, CLEAR + "; seq 1 7; printf bottom",
         rows(40, 8, "6", "7", "", TITLE, PROMPT_LINE[:39], PROMPT_LINE[40:], "", "bottom"),
         (1, 7),
         rows(40, 8, "6", "7", "", TITLE, PROMPT_LINE[:39], PROMPT_LINE[40:], PROMPT.rstrip(), "bottom")),
    ]

    def test_title_and_prompt_land_where_the_cursor_rules_put_them(self):
        for name, width, height, before, waiting, cursor, after in self.CASES:
            with self.subTest(name):
                session = self.open_session(width, height)
                session.start_program(before=before)
                self.wait_at_prompt(session)
                self.assertEqual(session.screen(), waiting)
                self.assertEqual(session.cursor(), cursor + (False,))
                session.send_keys("x")
                session.wait_for_shell()
                self.assertEqual(session.screen(), after)
                self.assertEqual(session.cursor(), (len(PROMPT) + 1, len(after) - after[::-1].index("$"), True))
                self.assertFalse(self.converted())

    def test_line_of_exactly_the_width_takes_one_row_and_longer_lines_wrap(self):
        # 40 columns: the 40-byte title fills its row exactly and the prompt
        # (51 bytes) and the first closing line (63 bytes) wrap.
        session = self.open_session(40, 8)
        session.start_program(before=CLEAR)
        self.wait_at_prompt(session)
        self.assertEqual(session.screen()[:4], [TITLE, PROMPT_LINE[:39], PROMPT_LINE[40:], ""])
        self.assertEqual(session.cursor(), (1, 4, False))
        session.send_keys("a")
        session.wait_for_shell()
        self.assertEqual(session.screen(),
                         rows(40, 8, OPENING_DEFS, OPENING_NAMES, CONVERTING,
                              CLOSING_1[:40], CLOSING_1[40:], CLOSING_2, PROMPT.rstrip()))
        self.assertTrue(self.converted())

    def test_written_cells_are_light_grey_on_black_and_others_keep_their_colours(self):
        session = self.open_session(80, 25)
        session.start_program(before=CLEAR + r"; printf '\033[31mred\033[0m\nabc'")
        self.wait_at_prompt(session)
        cells = cells_with_colours(session.screen_with_colours())
        self.assertEqual({(fg, bg) for _, fg, bg in cells[0]}, {(31, DEFAULT_BACKGROUND)})
        self.assertEqual(cells[1][:3], [(c, DEFAULT_FOREGROUND, DEFAULT_BACKGROUND) for c in "abc"])
        self.assertEqual([c for c, _, _ in cells[1][3:]], list(TITLE))
        for row in (cells[1][3:], cells[2]):
            self.assertEqual({(fg, bg) for _, fg, bg in row}, {(LIGHT_GREY, BLACK)})
        session.send_keys("a")
        session.wait_for_shell()
        cells = cells_with_colours(session.screen_with_colours())
        for row in cells[4:9]:
            self.assertEqual({(fg, bg) for _, fg, bg in row}, {(LIGHT_GREY, BLACK)})
        # The shell's prompt after the program is in the terminal's own colours.
        self.assertEqual(cells[9], [("$", DEFAULT_FOREGROUND, DEFAULT_BACKGROUND)])


class DumbTerminalTest(TerminalTestCase):
    def test_dumb_empty_or_unset_term_gets_plain_lines_and_still_waits_for_a_key(self):
        for setting in ("export TERM=dumb", "export TERM=", "unset TERM"):
            with self.subTest(setting):
                if self.converted():
                    os.remove(self.path("NAMES.H"))
                session = self.open_session(80, 25)
                session.start_program(before=CLEAR + "; " + setting)
                self.wait_at_prompt(session)
                self.assertEqual(session.screen()[:3], [TITLE, PROMPT_LINE, ""])
                # No control sequences: the cursor stays visible and no colour is set.
                self.assertEqual(session.cursor(), (1, 3, True))
                self.assertNotIn("\x1b[37", "".join(session.screen_with_colours()))
                session.send_keys("a")
                session.wait_for_shell()
                self.assertEqual(session.screen()[3:10], [OPENING_DEFS, OPENING_NAMES, CONVERTING,
                                                          CLOSING_1, CLOSING_2, PROMPT.rstrip(), ""])
                self.assertTrue(self.converted())
                session.close()


class ScreenTooLowTest(TerminalTestCase):
    LINES = [TITLE, PROMPT_LINE, "", OPENING_DEFS, OPENING_NAMES, CONVERTING,
             CLOSING_1, CLOSING_2]

    def test_a_screen_of_one_or_two_rows_gets_plain_lines_each_whole(self):
        # No scrolling area fits above the bottom row: each line goes out
        # plain and scrolls the whole screen, none written over another.
        for height in (1, 2):
            with self.subTest(height=height):
                if self.converted():
                    os.remove(self.path("NAMES.H"))
                session = self.open_session(80, height)
                session.start_program(before=CLEAR)
                session.wait_for(session.program_waits, "the key wait")
                session.send_keys("a")
                session.wait_for_shell()
                self.assertTrue(self.converted())
                history = session.history()
                start = history.index(TITLE)
                self.assertEqual(history[start:start + len(self.LINES)], self.LINES)
                session.close()


if __name__ == "__main__":
    unittest.main()
