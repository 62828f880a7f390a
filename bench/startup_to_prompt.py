#!/usr/bin/env python3
"""Time from starting korvidal on a terminal to its prompt being on the screen.

Runs the program on a fresh pseudo-terminal, answers its cursor position
request at once (as a terminal emulator does), and measures from the fork to
the moment the prompt's bytes arrive. Prints the median and the largest of
the runs. Usage: bench/startup_to_prompt.py [BINARY] [RUNS]
"""
import os
import pty
import select
import sys
import tempfile
import time

PROMPT = b"Press X to quit"
CURSOR_REQUEST = b"\x1b[6n"


def one_run(binary, folder):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ["TERM"] = "xterm"
        os.execv(binary, [binary])
    started = time.perf_counter()
    seen = b""
    while PROMPT not in seen:
        ready, _, _ = select.select([fd], [], [], 5)
        if not ready:
            raise SystemExit("no prompt within 5 s")
        data = os.read(fd, 4096)
        seen += data
        if CURSOR_REQUEST in data:
            os.write(fd, b"\x1b[5;1R")
    elapsed = time.perf_counter() - started
    os.write(fd, b"x")  # quit: no file is touched
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed * 1000


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/default/src/korvidal")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    with tempfile.TemporaryDirectory() as folder:
        times = sorted(one_run(binary, folder) for _ in range(runs))
    print(f"start-up to prompt on a pseudo-terminal, {runs} runs: "
          f"median {times[len(times) // 2]:.2f} ms, largest {times[-1]:.2f} ms")


if __name__ == "__main__":
    main()
