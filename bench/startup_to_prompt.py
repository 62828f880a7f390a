#!/usr/bin/env python3
"""Time from starting korvidal on a terminal to its prompt being on the screen.

Runs the program on a fresh 80x25 pseudo-terminal whose other end plays a
terminal emulator, and measures from just before the fork to the moment the
prompt's bytes arrive. Two terminals, their runs interleaved:

  full         answers all three start-up requests at once, as a terminal
               emulator does: the cursor position (ESC [ 6 n), the cursor
               visibility (ESC [ ? 25 $ p) and the device attributes
               (ESC [ c). This is the start-up a user sees.
  cursor-only  answers the cursor position request only, as a terminal
               that knows nothing of the other two does; the program then
               waits its whole bound for the last answer.

Prints the median and the spread (fastest, slowest, interquartile range)
of each. Usage: bench/startup_to_prompt.py [BINARY] [RUNS]
"""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, ROOT)
from tests.e2e.program_texts import PROMPT  # noqa: E402  (the program's own prompt line)

WIDTH, HEIGHT = 80, 25
CURSOR_ROW, CURSOR_COLUMN = 1, 1  # a cleared screen

CURSOR_POSITION_REQUEST = b"\x1b[6n"
CURSOR_VISIBILITY_REQUEST = b"\x1b[?25$p"
DEVICE_ATTRIBUTES_REQUEST = b"\x1b[c"

CURSOR_POSITION_ANSWER = b"\x1b[%d;%dR" % (CURSOR_ROW, CURSOR_COLUMN)
CURSOR_SHOWN_ANSWER = b"\x1b[?25;1$y"
DEVICE_ATTRIBUTES_ANSWER = b"\x1b[?62;22c"  # a VT220-class terminal with colour

# Each terminal: the requests it answers, with its answer to each.
TERMINALS = {
    "full": [(CURSOR_POSITION_REQUEST, CURSOR_POSITION_ANSWER),
             (CURSOR_VISIBILITY_REQUEST, CURSOR_SHOWN_ANSWER),
             (DEVICE_ATTRIBUTES_REQUEST, DEVICE_ATTRIBUTES_ANSWER)],
    "cursor-only": [(CURSOR_POSITION_REQUEST, CURSOR_POSITION_ANSWER)],
}
DESCRIPTIONS = {
    "full": "terminal answering all three requests",
    "cursor-only": "terminal answering the cursor request only",
}
NO_PROMPT_SECONDS = 5


def quit_program(pid, fd):
    """Types x until the program ends: no file is touched. An x that comes
    before the program's key wait has begun counts as typed ahead and does
    not end the wait, so one x may not be enough. The wait status."""
    deadline = time.monotonic() + NO_PROMPT_SECONDS
    while time.monotonic() < deadline:
        os.write(fd, b"x")
        for _ in range(20):
            ended, status = os.waitpid(pid, os.WNOHANG)
            if ended == pid:
                return status
            drain(fd)
            time.sleep(0.01)
    os.kill(pid, 9)
    raise SystemExit("the program did not quit on x within %d s" % NO_PROMPT_SECONDS)


def drain(fd):
    """Reads what the program has written, so that it never blocks on a full
    terminal."""
    while select.select([fd], [], [], 0)[0]:
        try:
            if not os.read(fd, 4096):
                return
        except OSError:
            return


def one_run(binary, folder, answers):
    """Milliseconds from the fork to the prompt on a terminal that gives
    `answers` ((request, answer) pairs), each once, when its request has
    come in full."""
    started = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", HEIGHT, WIDTH, 0, 0))
            os.chdir(folder)
            os.execve(binary, [binary], {"PATH": "/usr/bin:/bin", "TERM": "xterm"})
        finally:
            os._exit(127)
    seen = b""
    pending = list(answers)
    try:
        while PROMPT not in seen:
            ready, _, _ = select.select([fd], [], [], NO_PROMPT_SECONDS)
            if not ready:
                raise SystemExit("no prompt within %d s; output so far: %r" % (NO_PROMPT_SECONDS, seen))
            try:
                data = os.read(fd, 4096)
            except OSError:
                data = b""
            if not data:
                raise SystemExit("the program ended before its prompt; output: %r" % seen)
            seen += data
            while pending and pending[0][0] in seen:
                os.write(fd, pending.pop(0)[1])
        elapsed = time.perf_counter() - started
        status = quit_program(pid, fd)
    finally:
        os.close(fd)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("the program ended with status %d after x" % os.waitstatus_to_exitcode(status))
    return elapsed * 1000


def summary(times):
    quartiles = statistics.quantiles(times, n=4) if len(times) > 1 else [times[0]] * 3
    return ("median %.2f ms, fastest %.2f, slowest %.2f, interquartile %.2f-%.2f ms"
            % (statistics.median(times), min(times), max(times), quartiles[0], quartiles[2]))


def main():
    binary = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/src/korvidal")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    if not os.access(binary, os.X_OK):
        raise SystemExit("no program at %s" % binary)
    times = {name: [] for name in TERMINALS}
    with tempfile.TemporaryDirectory() as folder:
        for name, answers in TERMINALS.items():
            one_run(binary, folder, answers)  # warm-up, not counted
        for _ in range(runs):
            for name, answers in TERMINALS.items():
                times[name].append(one_run(binary, folder, answers))
    print("start-up to prompt on an %dx%d pseudo-terminal, %d runs of each, interleaved:"
          % (WIDTH, HEIGHT, runs))
    width = max(len(d) for d in DESCRIPTIONS.values()) + 1
    for name in TERMINALS:
        print("  %-*s  %s" % (width, DESCRIPTIONS[name] + ":", summary(times[name])))


if __name__ == "__main__":
    main()
