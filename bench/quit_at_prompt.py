#!/usr/bin/env python3
"""What korvidal costs to start and quit at once, against /bin/true.

Each program is run as a user who quits at the prompt runs it, without a
terminal: in a folder with no DEFS.CON, standard input a file that holds
"x" (the quit key), standard output and error one pipe that the script
empties after every run, no controlling terminal (a session of its own),
the same small environment for all. Every run must end with exit code 0
and write no NAMES.H. With --output-file standard output and error are a
file in that folder instead, made anew (cut to length 0) for every run:
that adds the file system's cost of writing korvidal's two lines, which
/bin/true, writing nothing, does not pay.

The runs are interleaved: each round runs /bin/true and every program once,
their order rotated from round to round, so that all see the same state of
the machine. CPU time is user + system time of the child from wait4. For
each program the script prints the median CPU and wall time of the rounds
and the median of the ratio program/true taken within each round (CPU and
wall), with the smallest and largest ratio in brackets.

A PROGRAM is a korvidal program, or a Debian package (.deb), whose
usr/bin/korvidal is used as the package installs it (unpacked with
dpkg-deb -x into a temporary folder).

With --callgrind each program (and /bin/true) is also run once under
valgrind --tool=callgrind, the same way, and the script prints the
instructions it counted and the share of them spent in the dynamic loader
(ld-linux), from callgrind_annotate.

Usage: bench/quit_at_prompt.py [--runs N] [--callgrind] [--output-file] [PROGRAM...]
  PROGRAM  default: build/default/src/korvidal
  --runs   rounds (default 200)
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TRUE = "/bin/true"
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "LANG": "C"}
QUIT_KEY = b"x"


class Subject:
    def __init__(self, name, program):
        self.name = name
        self.program = program
        self.cpu = []
        self.wall = []


def program_of(path, unpack_folder):
    """The program to run for PATH: itself, or a package's usr/bin/korvidal."""
    if path.endswith(".deb"):
        folder = os.path.join(unpack_folder, "deb-%d" % len(os.listdir(unpack_folder)))
        subprocess.run(["dpkg-deb", "-x", path, folder], check=True)
        program = os.path.join(folder, "usr/bin/korvidal")
    else:
        program = os.path.abspath(path)
    if not os.access(program, os.X_OK):
        raise SystemExit("no program at %s" % program)
    return program


class Runner:
    """Runs a program in `folder`, standard input the key file, standard
    output and error the pipe (or with `output_file`, a file there), in a
    session of its own."""

    def __init__(self, folder, key_file, output_file):
        self.folder = folder
        self.key_file = key_file
        if output_file:
            self.pipe = None
            self.output_actions = [
                (os.POSIX_SPAWN_OPEN, 1, "output", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
                (os.POSIX_SPAWN_DUP2, 1, 2)]
        else:
            self.pipe = os.pipe()
            os.set_blocking(self.pipe[0], False)
            self.output_actions = [(os.POSIX_SPAWN_DUP2, self.pipe[1], 1), (os.POSIX_SPAWN_DUP2, self.pipe[1], 2),
                                   (os.POSIX_SPAWN_CLOSE, self.pipe[0]), (os.POSIX_SPAWN_CLOSE, self.pipe[1])]

    def spawn(self, argv):
        here = os.getcwd()
        os.chdir(self.folder)
        try:
            return os.posix_spawn(argv[0], argv, ENVIRONMENT, setsid=True,
                                  file_actions=[(os.POSIX_SPAWN_OPEN, 0, self.key_file, os.O_RDONLY, 0)]
                                  + self.output_actions)
        finally:
            os.chdir(here)

    def output(self):
        """What the last run wrote; the pipe is emptied."""
        if self.pipe is None:
            with open(os.path.join(self.folder, "output"), "rb") as output:
                return output.read()
        taken = b""
        try:
            while True:
                data = os.read(self.pipe[0], 65536)
                if not data:
                    break
                taken += data
        except BlockingIOError:
            pass
        return taken

    def one_run(self, subject):
        """Runs the subject once; its CPU and wall time in seconds."""
        started = time.perf_counter()
        pid = self.spawn([subject.program])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - started
        output = self.output()
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            raise SystemExit("%s ended with %d; its output: %r" % (subject.program, code, output))
        if os.path.exists(os.path.join(self.folder, "NAMES.H")):
            raise SystemExit("%s wrote NAMES.H: the quit key did not quit" % subject.program)
        return usage.ru_utime + usage.ru_stime, wall


def ratio_summary(numerators, denominators):
    ratios = [n / d for n, d in zip(numerators, denominators) if d > 0]
    if not ratios:
        return "n/a"
    return "%.3f (%.3f-%.3f)" % (statistics.median(ratios), min(ratios), max(ratios))


def callgrind_counts(program, folder, key_file):
    """(instructions, instructions in the dynamic loader) of one run under
    callgrind."""
    out = os.path.join(folder, "callgrind.out")
    with open(key_file, "rb") as key, open(os.path.join(folder, "output"), "wb") as output:
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, program],
                       cwd=folder, env=ENVIRONMENT, stdin=key, stdout=output, stderr=subprocess.DEVNULL,
                       check=True, start_new_session=True)
    with open(out, encoding="utf-8", errors="replace") as profile:
        per_object = instructions_per_object(profile)
    os.remove(out)
    total = sum(per_object.values())
    loader = sum(count for name, count in per_object.items() if "/ld-linux" in name)
    return total, loader


def instructions_per_object(profile):
    """The instructions a callgrind profile counts in each object file, each
    where it was executed (the costs of calls, which are inclusive, left
    out). Names may be given once and then referred to by number, the same
    numbers for ob= and cob=."""
    names = {}
    per_object = {}
    current = "?"
    skip_next = False
    for line in profile:
        if skip_next:
            skip_next = False
            continue
        if line.startswith(("ob=", "cob=")):
            match = re.match(r"c?ob=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if match:
                if match.group(2) is not None:
                    names[match.group(1)] = match.group(2)
                name = names.get(match.group(1), "?")
            else:
                name = line.split("=", 1)[1].strip()
            if line.startswith("ob="):
                current = name
        elif line.startswith("calls="):
            skip_next = True  # the line after it is the cost of the call
        elif line[:1].isdigit() or line[:1] in "+-*":
            fields = line.split()
            if len(fields) >= 2:
                per_object[current] = per_object.get(current, 0) + int(fields[1])
    return per_object


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--callgrind", action="store_true")
    parser.add_argument("--output-file", action="store_true")
    parser.add_argument("programs", nargs="*")
    arguments = parser.parse_args()
    if arguments.runs < 1:
        raise SystemExit("--runs takes a whole number from 1 on")
    paths = arguments.programs or [os.path.join(ROOT, "build/default/src/korvidal")]

    with tempfile.TemporaryDirectory() as scratch:
        unpack_folder = os.path.join(scratch, "unpacked")
        os.mkdir(unpack_folder)
        floor = Subject(TRUE, TRUE)
        subjects = [floor] + [Subject(path, program_of(path, unpack_folder)) for path in paths]
        key_file = os.path.join(scratch, "key")
        with open(key_file, "wb") as key:
            key.write(QUIT_KEY)
        folder = os.path.join(scratch, "run")
        os.mkdir(folder)

        runner = Runner(folder, key_file, arguments.output_file)
        for subject in subjects:  # warm-up, not counted
            runner.one_run(subject)
        for round_number in range(arguments.runs):
            shift = round_number % len(subjects)
            for subject in subjects[shift:] + subjects[:shift]:
                cpu, wall = runner.one_run(subject)
                subject.cpu.append(cpu)
                subject.wall.append(wall)

        print("quit with x at the prompt, no terminal, standard output %s, %d interleaved rounds:"
              % ("a file" if arguments.output_file else "a pipe", arguments.runs))
        for subject in subjects:
            line = "  %s\n    CPU median %.3f ms, wall median %.3f ms" % (
                subject.name, statistics.median(subject.cpu) * 1000, statistics.median(subject.wall) * 1000)
            if subject is not floor:
                line += "\n    over %s: CPU %s, wall %s" % (
                    TRUE, ratio_summary(subject.cpu, floor.cpu), ratio_summary(subject.wall, floor.wall))
            print(line)

        if arguments.callgrind:
            print("instructions (callgrind, one run each):")
            for subject in subjects:
                total, loader = callgrind_counts(subject.program, folder, key_file)
                print("  %s: %s, of them in the dynamic loader %s (%.1f%%)"
                      % (subject.name, format(total, ","), format(loader, ","), 100.0 * loader / total))


if __name__ == "__main__":
    sys.exit(main())
