"""A terminal that never answers the cursor position request: the program
is run on a bare pseudo-terminal whose other end stays silent, and what it
writes is played on a small screen model of the few controls it may use."""

import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from tests.e2e.tmux_session import DEADLINE_SECONDS, PROMPT_LINE, TITLE, korvidal_binary

CONTROL = re.compile(rb"\x1b\[([?0-9;]*)([A-Za-z])|\x1b([78D])|([\r\n])|(.)", re.S)


class ScreenModel:
    """Rows and columns from 1; scroll region, autowrap with the cursor held
    at the last column, cursor position and visibility, save and restore."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [[" "] * width for _ in range(height)]
        self.row, self.column = 1, 1
        self.top, self.bottom = 1, height
        self.visible = True
        self.wrap_pending = False
        self.saved = (1, 1)

    def text(self):
        return ["".join(row).rstrip() for row in self.rows]

    def index(self):
        if self.row == self.bottom:
            del self.rows[self.top - 1]
            self.rows.insert(self.bottom - 1, [" "] * self.width)
        elif self.row < self.height:
            self.row += 1

    def play(self, data):
        for match in CONTROL.finditer(data):
            parameters, final, single, line_control, byte = match.groups()
            if final:
                self.control(parameters.decode(), final.decode())
            elif single == b"7":
                self.saved = (self.row, self.column)
            elif single == b"8":
                self.row, self.column = self.saved
                self.wrap_pending = False
            elif single == b"D":
                self.index()
            elif line_control == b"\r":
                self.column, self.wrap_pending = 1, False
            elif line_control == b"\n":
                self.index()
                self.wrap_pending = False
            elif byte is not None:
                self.put(byte.decode("latin-1"))

    def put(self, character):
        if self.wrap_pending:
            self.column, self.wrap_pending = 1, False
            self.index()
        self.rows[self.row - 1][self.column - 1] = character
        if self.column == self.width:
            self.wrap_pending = True
        else:
            self.column += 1

    def control(self, parameters, final):
        numbers = [int(p) if p.isdigit() else 0 for p in parameters.split(";")] if parameters else []
        self.wrap_pending = False
        if final == "H":
            self.row = (numbers[0] if numbers and numbers[0] else 1)
            self.column = (numbers[1] if len(numbers) > 1 and numbers[1] else 1)
        elif final == "r":
            self.top = numbers[0] if numbers and numbers[0] else 1
            self.bottom = numbers[1] if len(numbers) > 1 and numbers[1] else self.height
            self.row, self.column = 1, 1
        elif parameters == "?25" and final in "lh":
            self.visible = final == "h"


class SilentTerminalTest(unittest.TestCase):
    WIDTH, HEIGHT = 40, 8

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="korvidal-silent-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(os.path.join(self.folder, "DEFS.CON"), "wb") as out:
            out.write(b"define A 1\r\n")
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", self.HEIGHT, self.WIDTH, 0, 0))
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        self.program = subprocess.Popen([korvidal_binary()], cwd=self.folder, stdin=slave, stdout=slave,
                                        stderr=slave, env=env, start_new_session=True)
        os.close(slave)
        self.addCleanup(self.stop)
        self.output = b""

    def stop(self):
        if self.program.poll() is None:
            self.program.kill()
        self.program.wait()
        os.close(self.master)

    def read_until(self, condition, what):
        end = time.monotonic() + DEADLINE_SECONDS
        while not condition():
            left = end - time.monotonic()
            if left <= 0:
                self.fail("timed out waiting for %s; output: %r" % (what, self.output))
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    self.output += os.read(self.master, 4096)
                except OSError:  # the program has closed its end
                    return

    def read_rest(self):
        """Everything the program wrote until its end closed the terminal."""
        self.program.wait(timeout=DEADLINE_SECONDS)
        while select.select([self.master], [], [], 0.5)[0]:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def screen_after_output(self):
        screen = ScreenModel(self.WIDTH, self.HEIGHT)
        screen.rows[self.HEIGHT - 1] = list("bottom".ljust(self.WIDTH))
        screen.row = self.HEIGHT
        screen.play(self.output[len(b"\x1b[6n"):])
        return screen

    def test_no_answer_takes_the_cursor_as_on_the_bottom_row(self):
        self.read_until(lambda: PROMPT_LINE[40:].encode() in self.output, "the prompt")
        self.assertTrue(self.output.startswith(b"\x1b[6n"), "no cursor position request first")
        # Bottom row at column 1 was assumed: the lines end above the
        # bottom row, which is left as it was.
        screen = self.screen_after_output()
        self.assertEqual(screen.text()[3:], [TITLE, PROMPT_LINE[:39], PROMPT_LINE[40:], "", "bottom"])
        self.assertFalse(screen.visible)

        os.write(self.master, b"x")
        self.read_rest()
        self.assertEqual(self.program.returncode, 0)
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
