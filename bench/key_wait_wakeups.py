#!/usr/bin/env python3
"""How often the key wait wakes up while no key comes.

Runs korvidal on a fresh pseudo-terminal, in each of these ways, lets it
reach its key wait, and counts its voluntary context switches (the
`voluntary_ctxt_switches` line of /proc/PID/status) over a stretch of
SECONDS in which nothing is typed. A wait that sleeps until a key comes
switches about never; a wait that looks again and again switches at every
look.

  dumb, typed ahead      TERM=dumb, a key typed before the program started
  redirected, typed ahead  standard output a file, a key typed before
  dumb, nothing typed    TERM=dumb, nothing typed: the floor

The key typed ahead is x, so that the key typed afterwards to end the run
quits it (the folder is a fresh empty one either way).

Usage: bench/key_wait_wakeups.py [BINARY] [SECONDS] [ROUNDS]
(defaults: build/default/src/korvidal, 2, 3)
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTLE_SECONDS = 0.5  # from the start until the program is surely waiting


def voluntary_switches(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise RuntimeError("no voluntary_ctxt_switches for %d" % pid)


def drain(master, seconds):
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                if not os.read(master, 4096):
                    return
            except OSError:
                return


def wakeups(binary, term, typed_ahead, redirected, seconds):
    """The voluntary context switches of one run over `seconds` of its wait."""
    folder = tempfile.mkdtemp(prefix="korvidal-wakeups-")
    master, slave = pty.openpty()
    try:
        if typed_ahead:
            os.write(master, typed_ahead)
        out = open(os.path.join(folder, "out"), "wb") if redirected else None

        def in_the_child():
            os.setsid()
            import fcntl
            import termios
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        program = subprocess.Popen([binary], cwd=folder, stdin=slave, stdout=out or slave, stderr=slave,
                                   env={"PATH": "/usr/bin:/bin", "TERM": term}, preexec_fn=in_the_child)
        os.close(slave)
        slave = None
        drain(master, SETTLE_SECONDS)
        before = voluntary_switches(program.pid)
        drain(master, seconds)
        after = voluntary_switches(program.pid)
        ended_early = program.poll() is not None
        os.write(master, b"q")
        drain(master, 0.2)
        try:
            program.wait(5)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        if out:
            out.close()
        if ended_early:
            raise RuntimeError("the program did not wait for a key")
        return after - before
    finally:
        if slave is not None:
            os.close(slave)
        os.close(master)
        shutil.rmtree(folder, True)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/src/korvidal")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    cases = [
        ("dumb, typed ahead", "dumb", b"x", False),
        ("redirected, typed ahead", "xterm", b"x", True),
        ("dumb, nothing typed", "dumb", b"", False),
    ]
    print("%s: voluntary context switches in %.1f s of the key wait, %d rounds" % (binary, seconds, rounds))
    for what, term, typed, redirected in cases:
        counts = [wakeups(binary, term, typed, redirected, seconds) for _ in range(rounds)]
        print("  %-26s %s" % (what, " ".join("%4d" % c for c in counts)))


if __name__ == "__main__":
    main()
