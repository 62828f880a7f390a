"""A private tmux server with one detached pane running a plain shell.

Each session has its own server socket in its own temporary folder, so the
tests never touch a tmux the user runs. The shell starts with a small fixed
environment (TERM is what tmux gives its panes) and the prompt "$ ".
Everything that looks at the screen polls with a deadline instead of
sleeping a fixed time.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

from tests.e2e import program_texts
from tests.e2e.korvidal_run import process_name

PROMPT = "$ "
DEADLINE_SECONDS = 15.0


def korvidal_binary():
    binary = os.environ.get("KORVIDAL_BINARY")
    if not binary:
        raise unittest.SkipTest("KORVIDAL_BINARY is not set")
    return os.path.abspath(binary)


def require_tmux():
    if shutil.which("tmux") is None:
        raise unittest.SkipTest("tmux is not installed")


class TmuxSession:
    def __init__(self, width, height, folder):
        require_tmux()
        self.width = width
        self.height = height
        self.folder = folder
        self._socket_dir = tempfile.mkdtemp(prefix="korvidal-tmux-")
        self._socket = os.path.join(self._socket_dir, "socket")
        # An empty configuration file and history file of the session's own.
        self._config = os.path.join(self._socket_dir, "tmux.conf")
        open(self._config, "wb").close()
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": folder,
            "LANG": "C.UTF-8",
            "HISTFILE": os.path.join(self._socket_dir, "history"),
            "PS1": PROMPT,
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        self._env = env
        self._tmux("-f", self._config, "new-session", "-d", "-x", str(width), "-y", str(height),
                   "-s", "main", "-c", folder, "env PS1='%s' bash --norc --noprofile" % PROMPT)
        self._tmux("set-option", "-g", "status", "off")
        self.wait_for(self.prompt_at_cursor, "the first shell prompt")

    # ---- talking to tmux ----

    def _tmux(self, *arguments):
        done = subprocess.run(["tmux", "-S", self._socket, *arguments], env=self._env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              errors="replace", timeout=30)
        if done.returncode != 0:
            raise RuntimeError("tmux %s failed: %s" % (arguments[0], done.stderr.strip()))
        return done.stdout

    def close(self):
        try:
            self._tmux("kill-server")
        except (RuntimeError, subprocess.TimeoutExpired):
            pass
        shutil.rmtree(self._socket_dir, ignore_errors=True)

    # ---- input ----

    def send_keys(self, *keys):
        """Keys by tmux name: "x", "Enter", "F1", "Up", "M-x", "C-c"."""
        self._tmux("send-keys", "-t", "main", *keys)

    def type_text(self, text):
        self._tmux("send-keys", "-t", "main", "-l", text)

    def run_command(self, command_line):
        self.type_text(command_line)
        self.send_keys("Enter")

    def start_program(self, before="", redirections="", after=""):
        """Types `before; korvidal redirections; after` at the shell."""
        line = shlex.quote(korvidal_binary()) + (" " + redirections if redirections else "")
        if before:
            line = before + "; " + line
        if after:
            line = line + "; " + after
        self.run_command(line)

    # ---- looking ----

    def screen(self):
        """The rows of the pane as text, trailing blanks removed."""
        text = self._tmux("capture-pane", "-p", "-t", "main")
        rows = text.split("\n")[: self.height]
        rows += [""] * (self.height - len(rows))
        return [row.rstrip() for row in rows]

    def history(self):
        """Every row the pane has shown, the scrolled-off ones first,
        trailing blanks removed."""
        text = self._tmux("capture-pane", "-p", "-S", "-", "-t", "main")
        return [row.rstrip() for row in text.split("\n")]

    def screen_with_colours(self):
        """The rows with their SGR colour codes, as tmux reports them."""
        text = self._tmux("capture-pane", "-p", "-e", "-t", "main")
        return text.split("\n")[: self.height]

    def cursor(self):
        """(column, row, visible), column and row counted from 1."""
        x, y, flag = self._tmux("display-message", "-p", "-t", "main",
                                "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x) + 1, int(y) + 1, flag == "1"

    def cursor_line(self):
        return self.screen()[self.cursor()[1] - 1]

    def prompt_at_cursor(self):
        """The shell's prompt, with nothing typed after it, holds the cursor."""
        column, row, _ = self.cursor()
        return self.screen()[row - 1] == PROMPT.rstrip() and column == len(PROMPT) + 1

    def foreground_command(self):
        return self._tmux("display-message", "-p", "-t", "main", "#{pane_current_command}").strip()

    def wait_for(self, condition, what, deadline=DEADLINE_SECONDS):
        end = time.monotonic() + deadline
        while True:
            if condition():
                return
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for %s; screen:\n%s"
                                     % (what, "\n".join(self.screen())))
            time.sleep(0.02)

    def wait_for_text(self, text):
        self.wait_for(lambda: any(text in row for row in self.screen()), repr(text))

    def program_running(self):
        return self.foreground_command() == process_name()

    def wait_for_program(self):
        self.wait_for(self.program_running, "the program to start")

    def wait_for_shell(self, typed=""):
        """Until the program has ended and the shell shows its prompt again,
        with `typed` after it (keys the program left for the shell)."""
        self.wait_for(lambda: not self.program_running() and self.cursor_line() == (PROMPT + typed).rstrip()
                      and self.cursor()[0] == len(PROMPT + typed) + 1,
                      "the shell prompt after the program")

    def wait_for_key_wait(self, text):
        """Until `text` is shown and the program waits with its cursor hidden."""
        self.wait_for(lambda: any(text in row for row in self.screen()) and not self.cursor()[2],
                      "the program waiting after %r" % text)

    # ---- the program's process ----

    def program_pid(self):
        """The pid of the program the shell runs, or None; it may be run by
        a shell that the pane's shell runs."""
        shell = self._tmux("display-message", "-p", "-t", "main", "#{pane_pid}").strip()
        name = process_name()
        parents = [shell]
        while parents:
            parent = parents.pop()
            try:
                with open("/proc/%s/task/%s/children" % (parent, parent)) as children:
                    pids = children.read().split()
            except OSError:
                continue
            for pid in pids:
                try:
                    with open("/proc/%s/comm" % pid) as comm:
                        if comm.read().strip() == name[:15]:
                            return int(pid)
                except OSError:
                    continue
                parents.append(pid)
        return None

    def program_stopped(self):
        """Whether the program's process is stopped (by a signal)."""
        pid = self.program_pid()
        if pid is None:
            return False
        try:
            with open("/proc/%d/stat" % pid) as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] == "T"
        except OSError:
            return False

    def terminal_modes(self):
        """The pane's terminal modes as `stty -g` prints them, read from
        outside while whatever runs in the pane goes on."""
        tty = self._tmux("display-message", "-p", "-t", "main", "#{pane_tty}").strip()
        done = subprocess.run(["stty", "-g", "-F", tty], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=30, check=True)
        return done.stdout.strip()

    def program_blocks_for_a_key(self):
        """Blocked in the key wait's poll, or select in a build whose key
        wait is the macOS one (KORVIDAL_SELECT_KEY_WAIT)."""
        return any(self.program_sleeps_in(name) for name in KEY_WAIT_FUNCTIONS)

    def program_waits(self):
        """Blocked in the key wait, or between looks at the terminal's queue
        while keys are pending."""
        return self.program_blocks_for_a_key() or self.program_sleeps_in("nanosleep")

    def program_sleeps_in(self, kernel_function):
        """Whether the program is blocked in a kernel function such as poll."""
        pid = self.program_pid()
        if pid is None:
            return False
        try:
            with open("/proc/%d/wchan" % pid) as wchan:
                return kernel_function in wchan.read()
        except OSError:
            return False


# What the kernel names (/proc/PID/wchan) while the key wait blocks:
# do_sys_poll, or do_select where the wait uses select().
KEY_WAIT_FUNCTIONS = ("poll", "select")

# Clear the screen and put the cursor at the top left, without terminfo.
CLEAR = r"printf '\033[H\033[2J'"

# The program's lines as the screen shows them.
_screen = program_texts.OnScreen
TITLE, PROMPT_LINE, HIT_ANY_KEY = _screen.TITLE, _screen.PROMPT_LINE, _screen.HIT_ANY_KEY
OPENING_DEFS, OPENING_NAMES, CONVERTING = _screen.OPENING_DEFS, _screen.OPENING_NAMES, _screen.CONVERTING
CLOSING_1, CLOSING_2 = _screen.CLOSING_1, _screen.CLOSING_2
KEY_AWAITED = _screen.KEY_AWAITED
FILE_NOT_FOUND = program_texts.message(53).decode("ascii")
# "File not found in module KORVIDAL at address BBBB:LLLL", as a pattern.
FILE_NOT_FOUND_REPORT = ("^" + re.escape(FILE_NOT_FOUND + _screen.REPORT_MIDDLE)
                         + "[0-9A-F]{4}:[0-9A-F]{4}$")


class TerminalTestCase(unittest.TestCase):
    """A fresh folder with a small DEFS.CON and a tmux session per test."""

    def setUp(self):
        korvidal_binary()
        require_tmux()
        self.folder = tempfile.mkdtemp(prefix="korvidal-term-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.write_definitions(b"define A 1\r\ndefine B 2\r\n")

    def open_session(self, width=80, height=25):
        session = TmuxSession(width, height, self.folder)
        self.addCleanup(session.close)
        return session

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_definitions(self, data):
        with open(self.path("DEFS.CON"), "wb") as out:
            out.write(data)

    def converted(self):
        """NAMES.H is made only by a conversion."""
        return os.path.exists(self.path("NAMES.H"))

    def wait_at_prompt(self, session):
        """Until the prompt is shown and the program sleeps waiting for a key."""
        session.wait_for(lambda: any(PROMPT_LINE[:20] in row for row in session.screen())
                         and session.program_waits(), "the key prompt")


def cells_with_colours(rows):
    """Splits capture-pane -e rows into cells: (character, foreground,
    background) per cell, colours as SGR numbers (39 and 49 for the defaults).
    tmux only writes a colour when it changes, so it carries on across rows."""
    foreground, background = 39, 49
    result = []
    for row in rows:
        cells = []
        i = 0
        while i < len(row):
            if row[i] == "\x1b" and i + 1 < len(row) and row[i + 1] == "[":
                end = i + 2
                while end < len(row) and not row[end].isalpha():
                    end += 1
                codes = [int(p) if p else 0 for p in row[i + 2:end].split(";")]
                j = 0
                while j < len(codes):
                    code = codes[j]
                    if code == 0:
                        foreground, background = 39, 49
                    elif 30 <= code <= 39 or 90 <= code <= 97:
                        foreground = code
                    elif 40 <= code <= 49 or 100 <= code <= 107:
                        background = code
                    if code in (38, 48) and j + 1 < len(codes):
                        colour = "%d:%s" % (code, ":".join(map(str, codes[j + 1:j + 3])))
                        if code == 38:
                            foreground = colour
                        else:
                            background = colour
                        j += 2 if codes[j + 1] == 5 else 4
                    j += 1
                i = end + 1
                continue
            cells.append((row[i], foreground, background))
            i += 1
        result.append(cells)
    return result
