#!/usr/bin/env python3
"""Time from starting korvidal on a terminal to its prompt being on the screen.

Runs the program on a fresh 80x25 pseudo-terminal whose other end plays a
terminal emulator, and measures from just before the process is spawned to
the moment the prompt's bytes arrive. Two terminals, their runs interleaved:

  full         answers all three start-up requests at once, as a terminal
               emulator does: the cursor position (ESC [ 6 n), the cursor
               visibility (ESC [ ? 25 $ p) and the device attributes
               (ESC [ c). This is the start-up a user sees.
  cursor-only  answers the cursor position request only, as a terminal
               that knows nothing of the other two does; start-up needs
               only the cursor's answer, but the x that ends each run waits
               out the program's 3 s answer window for the others (after
               the prompt, so outside what is measured).

and, as the floor of what this harness can measure, /bin/echo printing the
prompt line on the same kind of pseudo-terminal (fork, exec and the
pseudo-terminal alone).

Prints the median and the spread (fastest, slowest, interquartile range)
of each. Usage: bench/startup_to_prompt.py [BINARY] [RUNS]
"""
import fcntl
import os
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

FULL_ANSWERS = [(CURSOR_POSITION_REQUEST, CURSOR_POSITION_ANSWER),
                (CURSOR_VISIBILITY_REQUEST, CURSOR_SHOWN_ANSWER),
                (DEVICE_ATTRIBUTES_REQUEST, DEVICE_ATTRIBUTES_ANSWER)]
CURSOR_ONLY_ANSWERS = [(CURSOR_POSITION_REQUEST, CURSOR_POSITION_ANSWER)]
ECHO = "/bin/echo"
NO_PROMPT_SECONDS = 5


def subjects(binary):
    """What is timed, in the order of each round: (description, argument
    vector, (request, answer) pairs the terminal gives, whether the program
    waits for a key at its prompt)."""
    return [
        ("terminal answering all three requests", [binary], FULL_ANSWERS, True),
        ("terminal answering the cursor request only", [binary], CURSOR_ONLY_ANSWERS, True),
        ("floor: %s printing the prompt" % ECHO, [ECHO, PROMPT.decode("ascii")], [], False),
    ]


def quit_program(pid, fd):
    """Types x until the program ends: no file is touched. An x that comes
    before the program's key wait has begun counts as typed ahead and does
    not end the wait, so one x may not be enough. The wait status."""
    deadline = time.monotonic() + NO_PROMPT_SECONDS
    while time.monotonic() < deadline:
        try:
            os.write(fd, b"x")
        except OSError:  # the program has just ended and closed the terminal
            pass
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


def start_on_terminal(argv, folder):
    """Starts argv in folder as the leader of a new session whose
    controlling terminal is a fresh pseudo-terminal, as a terminal emulator
    starts a shell; the process id and the terminal's other end. The child
    is spawned (vfork and exec), not forked from this large process, so that
    the time measured is the program's and not Python's."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", HEIGHT, WIDTH, 0, 0))
    slave_name = os.ttyname(slave)
    here = os.getcwd()
    os.chdir(folder)
    try:
        # After setsid the child's open of the terminal makes it the
        # session's controlling terminal.
        pid = os.posix_spawn(argv[0], argv, {"PATH": "/usr/bin:/bin", "TERM": "xterm"}, setsid=True,
                             file_actions=[(os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
                                           (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)])
    finally:
        os.chdir(here)
        os.close(slave)
    return pid, master


def one_run(argv, folder, answers, waits_for_key):
    """Milliseconds from the spawn to the prompt of the program run as argv,
    on a terminal that gives `answers` ((request, answer) pairs), each once,
    when its request has come in full."""
    started = time.perf_counter()
    pid, fd = start_on_terminal(argv, folder)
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
        status = quit_program(pid, fd) if waits_for_key else os.waitpid(pid, 0)[1]
    finally:
        os.close(fd)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s ended with status %d" % (argv[0], os.waitstatus_to_exitcode(status)))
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
    timed = subjects(binary)
    times = [[] for _ in timed]
    with tempfile.TemporaryDirectory() as folder:
        for _, argv, answers, waits in timed:
            one_run(argv, folder, answers, waits)  # warm-up, not counted
        for _ in range(runs):
            for number, (_, argv, answers, waits) in enumerate(timed):
                times[number].append(one_run(argv, folder, answers, waits))
    print("start-up to prompt on an %dx%d pseudo-terminal, %d runs of each, interleaved:"
          % (WIDTH, HEIGHT, runs))
    width = max(len(description) for description, _, _, _ in timed) + 1
    for (description, _, _, _), measured in zip(timed, times):
        print("  %-*s  %s" % (width, description + ":", summary(measured)))


if __name__ == "__main__":
    main()
