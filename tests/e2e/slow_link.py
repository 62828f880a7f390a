"""A terminal on a slow link, for the modules that play one: its answers to
the start-up requests come late, in pieces far apart, or after the key that
ends the run. Within three seconds of the requests none of it is ever a key
(NAMES.H stays as it was unless a key converts), and none of it reaches the
shell: a reader of the terminal after the program gets only the keys typed
for it. Every case waits out the program's real answer window, so the cases
are spread over several modules (test_terminal_late_answers,
test_terminal_split_answers, test_terminal_keys_among_answers,
test_terminal_sequences_among_answers), each one CTest test."""

from tests.e2e.korvidal_run import keys_put_back_lost
from tests.e2e.pty_terminal import CURSOR_SHOWN, PtyTestCase, cursor_answer


class SlowLinkTestCase(PtyTestCase):
    OLD_NAMES = b"#define OLD 1\r\n"
    CURSOR = cursor_answer(5, 10)
    XTERM_ATTRIBUTES = b"\x1b[?62;22c"
    ANSWERS = CURSOR + CURSOR_SHOWN + XTERM_ATTRIBUTES
    ATTRIBUTES_CUT = len(CURSOR + CURSOR_SHOWN) + 7  # after Esc [ ? 6 2 ; 2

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

    def check_answers_never_keys_and_never_for_the_shell(self, cases):
        """Each case: (what, what the terminal sends and when, in seconds
        after the requests, whether it converts, what the shell gets)."""
        for what, pieces, converts, left in cases:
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

    def check_keys_end_the_wait(self, keys):
        """A terminal that never answers: each (key, whether it converts)
        ends the wait; the run then waits out the rest of the window."""
        for key, converts in keys:
            with self.subTest(key=key):
                self.start()
                self.wait_for_requests()
                self.wait_for_key_wait()
                self.type(key)
                self.assertEqual(self.finish(), 0)
                self.assertEqual(self.converted(), converts)
