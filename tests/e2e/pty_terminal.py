"""The program on a bare pseudo-terminal whose other end the test plays: a
terminal that answers the start-up requests late, or never, or hangs up.
What the program writes can be played on a small screen model of the few
controls it uses."""

import fcntl
import os
import pty
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from tests.e2e.tmux_session import DEADLINE_SECONDS, KEY_WAIT_FUNCTIONS, PROMPT_LINE, korvidal_binary

# What the program asks at start-up: the cursor position, whether the cursor
# is shown, and the device attributes, in this order.
REQUESTS = b"\x1b[6n\x1b[?25$p\x1b[c"
CURSOR_SHOWN = b"\x1b[?25;1$y"
CURSOR_HIDDEN = b"\x1b[?25;2$y"
ATTRIBUTES = b"\x1b[?1;2c"
# The screen put back: scrolling over the whole screen, default colours,
# the cursor kept where it is and shown.
PUT_BACK = b"\x1b7\x1b[r\x1b8\x1b[0m\x1b[?25h"

CONTROL = re.compile(rb"\x1b\[([?0-9;$]*)([A-Za-z])|\x1b([78D])|([\r\n])|(.)", re.S)


def cursor_answer(row, column):
    return b"\x1b[%d;%dR" % (row, column)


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


class PtyTestCase(unittest.TestCase):
    """A folder with DEFS.CON, and the program started on a fresh
    pseudo-terminal of WIDTH by HEIGHT that is its controlling terminal."""

    WIDTH, HEIGHT = 40, 8

    def setUp(self):
        korvidal_binary()
        self.folder = tempfile.mkdtemp(prefix="korvidal-pty-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(self.path("DEFS.CON"), "wb") as out:
            out.write(b"define A 1\r\n")
        self.program = None
        self.master = None
        self.output = b""

    def path(self, name):
        return os.path.join(self.folder, name)

    def converted(self):
        return os.path.exists(self.path("NAMES.H"))

    def start(self, ignore=(), core_dumps=False, keep_terminal=False):
        """Starts the program, without the NAMES.H of an earlier run;
        `ignore`: signals it starts with ignored. `keep_terminal`: the test
        holds the terminal open too, to read what the program leaves in its
        input for the shell (left_for_the_shell())."""
        if self.converted():
            os.remove(self.path("NAMES.H"))
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", self.HEIGHT, self.WIDTH, 0, 0))
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if core_dumps:
            # AddressSanitizer switches core dumps off unless told otherwise.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "disable_coredump=0"]))

        def in_the_child():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            for number in ignore:
                signal.signal(number, signal.SIG_IGN)
            if core_dumps:
                resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

        self.output = b""
        self.program = subprocess.Popen([korvidal_binary()], cwd=self.folder, stdin=slave, stdout=slave,
                                        stderr=slave, env=env, preexec_fn=in_the_child)
        if keep_terminal:
            self.terminal = slave
            self.addCleanup(os.close, slave)
        else:
            os.close(slave)
        self.addCleanup(self.stop, self.program)
        self.addCleanup(self.close_master)

    @staticmethod
    def stop(program):
        if program.returncode is None and program.poll() is None:
            program.kill()
            program.wait()

    def close_master(self):
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def read_for(self, seconds):
        """What the program writes within `seconds`."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    data = os.read(self.master, 4096)
                except OSError:  # the program has closed its end
                    return
                if not data:
                    return
                self.output += data

    def read_until(self, condition, what):
        end = time.monotonic() + DEADLINE_SECONDS
        while not condition():
            left = end - time.monotonic()
            if left <= 0:
                self.fail("timed out waiting for %s; output: %r" % (what, self.output))
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    return
                if not data:
                    return
                self.output += data

    def wait_for_requests(self):
        """Until the start-up requests have come; requests_seen notes when."""
        self.read_until(lambda: REQUESTS in self.output, "the start-up requests")
        self.requests_seen = time.monotonic()
        self.assertTrue(self.output.startswith(REQUESTS), "the requests are not the first output")

    def wait_for_prompt(self):
        self.read_until(lambda: PROMPT_LINE[-11:].encode() in self.output, "the prompt")

    def program_waits(self):
        try:
            with open("/proc/%d/wchan" % self.program.pid) as wchan:
                name = wchan.read()
                return any(function in name for function in KEY_WAIT_FUNCTIONS + ("nanosleep",))
        except OSError:
            return False

    def wait_for_key_wait(self):
        self.wait_for_prompt()
        end = time.monotonic() + DEADLINE_SECONDS
        while not self.program_waits():
            if time.monotonic() > end:
                self.fail("the program does not wait for a key")
            time.sleep(0.01)

    def type(self, data):
        os.write(self.master, data)

    def type_spaced(self, pieces):
        """Types each (seconds, bytes) piece that many seconds after the one
        before, reading the program's output meanwhile."""
        for seconds, data in pieces:
            self.read_for(seconds)
            self.type(data)

    def type_at(self, start, pieces):
        """Types each (seconds, bytes) piece that many seconds after the
        moment `start` (time.monotonic()), reading the program's output
        meanwhile."""
        for seconds, data in pieces:
            self.read_for(start + seconds - time.monotonic())
            self.type(data)

    def left_for_the_shell(self):
        """After the end: the bytes in the terminal's input that the next
        reader of the terminal (the shell) gets, read without waiting for a
        line end."""
        attributes = termios.tcgetattr(self.terminal)
        attributes[3] &= ~(termios.ICANON | termios.ECHO)
        attributes[6][termios.VMIN], attributes[6][termios.VTIME] = 0, 0
        termios.tcsetattr(self.terminal, termios.TCSANOW, attributes)
        left = b""
        while True:
            data = os.read(self.terminal, 4096)
            if not data:
                return left
            left += data

    def finish(self):
        """Reads the rest of the output; the program's exit code, or minus
        the signal that ended it."""
        status = self.wait_status()
        return os.waitstatus_to_exitcode(status)

    def wait_status(self):
        """Reads the rest of the output; the program's raw wait status."""
        end = time.monotonic() + DEADLINE_SECONDS
        while True:
            pid, status = os.waitpid(self.program.pid, os.WNOHANG)
            if pid == self.program.pid:
                self.program.returncode = os.waitstatus_to_exitcode(status)
                break
            if time.monotonic() > end:
                self.fail("the program did not end; output: %r" % self.output)
            if self.master is not None:
                self.read_for(0.05)
            else:
                time.sleep(0.05)
        if self.master is not None:
            self.read_for(0.2)
        return status

    def still_waiting_after(self, seconds):
        """The program reads on for `seconds` and has neither ended nor
        begun the conversion."""
        self.read_for(seconds)
        self.assertIsNone(self.program.poll(), "the program ended; output: %r" % self.output)
        self.assertNotIn(b"Opening", self.output)
        self.assertFalse(self.converted())

    def screen_after_output(self, bottom="bottom"):
        screen = ScreenModel(self.WIDTH, self.HEIGHT)
        screen.rows[self.HEIGHT - 1] = list(bottom.ljust(self.WIDTH))
        screen.row = self.HEIGHT
        screen.play(self.output[len(REQUESTS):])
        return screen
