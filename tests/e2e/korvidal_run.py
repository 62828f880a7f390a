"""Runs the built korvidal program as a user would and describes what it shows.

The program runs in a folder of its own, with standard input and output
redirected and no controlling terminal, so the key wait returns at once and
the first byte of standard input is the key. KORVIDAL_BINARY names the
program under test; in a cross build it runs the program under the emulator
that KORVIDAL_EMULATOR names.

The module is also its own helper inside a private mount namespace: run as
"python3 -m tests.e2e.korvidal_run --in-mount-namespace PLAN" it mounts a
small tmpfs (or makes a folder read-only), runs the program there and copies
NAMES.H back out.

The program's fixed texts come from tests/e2e/program_texts.py.
"""

import atexit
import dataclasses
import errno
import itertools
import json
import os
import pty
import re
import resource
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from tests.e2e.program_texts import (  # noqa: F401  (the texts tests take from here)
    CLOSING_1, CLOSING_2, COMPLETED, CONVERTING, CONVERTING_SHOWN, CRLF, HEADER, HEADER_1, HEADER_2,
    BARE_LINE_FEED_WARNING, BARE_LINE_FEED_WARNING_WINDOWS, HIT_ANY_KEY, OPENING_DEFS, OPENING_DEFS_SHOWN, OPENING_NAMES,
    OPENING_NAMES_SHOWN, PROMPT, PROMPTED, REPORT_MIDDLE, SOURCE_ROOT, TITLE, lines, message)

# Standard error of a run whose DEFS.CON has LF line ends: the one warning
# line, with the advice and the line end of the program's host
# (KORVIDAL_WINDOWS_BUILD set: the Windows build under Wine).
if os.environ.get("KORVIDAL_WINDOWS_BUILD"):
    LINE_FEED_WARNED = BARE_LINE_FEED_WARNING_WINDOWS + b"\r\n"
else:
    LINE_FEED_WARNED = BARE_LINE_FEED_WARNING + b"\n"

# The exit code after a run-time error: the number of the first one reported.
ERROR_NUMBERS = {}


def _numbered_error(number):
    """The text of run-time error number, entered in ERROR_NUMBERS."""
    text = message(number)
    ERROR_NUMBERS[text] = number
    return text


ILLEGAL_FUNCTION_CALL = _numbered_error(5)
OUT_OF_MEMORY = _numbered_error(7)
OUT_OF_STRING_SPACE = _numbered_error(14)
FILE_NOT_FOUND = _numbered_error(53)
FILE_ALREADY_OPEN = _numbered_error(55)
DEVICE_IO_ERROR = _numbered_error(57)
DISK_FULL = _numbered_error(61)
INPUT_PAST_END = _numbered_error(62)
TOO_MANY_FILES = _numbered_error(67)
DEVICE_UNAVAILABLE = _numbered_error(68)
PERMISSION_DENIED = _numbered_error(70)
PATH_FILE_ACCESS_ERROR = _numbered_error(75)
PATH_NOT_FOUND = _numbered_error(76)


def names_h(*items):
    """NAMES.H as the conversion writes it for the given define items."""
    return HEADER + b"".join(b"#" + item + CRLF for item in items)


_REPORT = re.compile(
    rb"\r\n(?P<text>[^\r\n]*)" + re.escape(REPORT_MIDDLE)
    + rb"(?P<base>[0-9A-F]{4}):(?P<location>[0-9A-F]{4})\r\n")


@dataclasses.dataclass(frozen=True)
class Report:
    text: bytes
    load_base: int
    location: int


def parse_reports(data):
    """The run-time error reports that make up data, in order; None when data
    holds anything else."""
    reports = []
    position = 0
    while position < len(data):
        match = _REPORT.match(data, position)
        if match is None:
            return None
        reports.append(Report(match["text"], int(match["base"], 16), int(match["location"], 16)))
        position = match.end()
    return reports


def binary():
    path = os.environ.get("KORVIDAL_BINARY")
    if not path:
        here = os.path.dirname(os.path.abspath(__file__))
        path = os.path.join(here, "..", "..", "build", "default", "src", "korvidal")
    return os.path.abspath(path)


def emulator():
    """The emulator the program runs under (a cross build's qemu-user), or
    None when it runs natively."""
    return os.environ.get("KORVIDAL_EMULATOR") or None


def process_name():
    """The name of the program's running process: the emulator's when it runs
    under one."""
    return os.path.basename(emulator() or binary())


def keys_put_back_lost():
    """Why keys that the program puts back on its terminal for the shell
    (TIOCSTI) do not arrive there as typed, or None when they do.

    Under an emulator two things can stand in the way. qemu-user hands the
    byte on as a 32-bit integer, which a big-endian target holds high byte
    first: a zero byte arrives. And the program puts keys back only on its
    own terminal, unless root runs it; it asks the system for the terminal's
    session (TIOCGSID), which some qemu-user versions (7.2, Debian 12's)
    take for a call that is given a number rather than one that gives one
    back: the program then reads whatever its variable held, a foreign
    session, and puts nothing back. That is measured with a small program of
    the target (KORVIDAL_SESSION_PROBE) on a terminal of its own."""
    if not emulator():
        return None
    name = os.path.basename(emulator())
    if os.environ.get("KORVIDAL_TARGET_BYTE_ORDER") == "BIG_ENDIAN":
        return "%s passes a key put back on the terminal on as a zero byte for a big-endian target" % name
    if os.geteuid() != 0:
        told, own = _terminal_session_under_emulator()
        if told != own:
            return ("%s does not tell a program the session of its terminal (TIOCGSID gives nothing back), "
                    "so the program, not run by root, puts no keys back" % name)
    return None


_session_probe = None


def _terminal_session_under_emulator():
    """(the session the probe is told its terminal belongs to, its own
    session), as words, the probe run under the emulator on a new terminal
    it leads."""
    global _session_probe
    if _session_probe is None:
        command = [*json.loads(os.environ["KORVIDAL_EMULATOR_COMMAND"]), os.environ["KORVIDAL_SESSION_PROBE"]]
        pid, terminal = pty.fork()
        if pid == 0:
            try:
                os.execv(command[0], command)
            finally:
                os._exit(127)
        shown = b""
        try:
            while True:
                ready, _, _ = select.select([terminal], [], [], RUN_TIMEOUT)
                if not ready:
                    os.kill(pid, signal.SIGKILL)
                    break
                try:
                    piece = os.read(terminal, 256)
                except OSError:  # EIO: the probe has ended and the terminal is gone
                    break
                if not piece:
                    break
                shown += piece
        finally:
            os.close(terminal)
            os.waitpid(pid, 0)
        words = shown.split()
        if len(words) != 2:
            raise AssertionError("%s printed %r, not two session numbers" % (" ".join(command), shown))
        _session_probe = (words[0].decode(), words[1].decode())
    return _session_probe


def address_space_limit(size):
    """A function for preexec_fn: limits the address space of the program
    (and of the emulator it runs under) to size bytes, as prlimit --as does."""
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (size, size))


def smallest_address_space(works, low, high, step):
    """The smallest address-space limit, to a step, at which works(limit) is
    true, given that it is false at low and true at high. What a program
    needs to start differs from target to target (the loader, the C++
    library, an emulator), so tests of tight limits measure it first."""
    if works(low) or not works(high):
        raise AssertionError("works(%d) should be false and works(%d) true" % (low, high))
    while high - low > step:
        middle = (low + high) // 2
        if works(middle):
            high = middle
        else:
            low = middle
    return high


# Program header types of an ELF file: a dynamic section, the loader's name.
PT_DYNAMIC = 2
PT_INTERP = 3


def elf_segment_types(path):
    """The types of the program headers of the 64-bit ELF file at path."""
    with open(path, "rb") as f:
        image = f.read()
    if image[:4] != b"\x7fELF" or image[4] != 2:
        raise AssertionError("%s is not a 64-bit ELF file" % path)
    order = "<" if image[5] == 1 else ">"
    table, = struct.unpack_from(order + "Q", image, 0x20)
    entry_size, count = struct.unpack_from(order + "HH", image, 0x36)
    return [struct.unpack_from(order + "I", image, table + i * entry_size)[0] for i in range(count)]


def statically_linked(path):
    """Whether the ELF program at path starts without a dynamic loader."""
    with open(path, "rb") as f:
        if f.read(5) != b"\x7fELF\x02":
            return False
    return PT_INTERP not in elf_segment_types(path)


_sanitized = None


def sanitizer_build():
    """Whether the program under test carries AddressSanitizer or
    UndefinedBehaviorSanitizer, which need resources of their own."""
    global _sanitized
    if _sanitized is None:
        with open(binary(), "rb") as program:
            image = program.read()
        _sanitized = b"__asan_init" in image or b"__ubsan_handle_" in image
    return _sanitized


def program_environment(extra=None):
    """A small environment for the program: no NO87 entry unless given; the
    sanitizers' settings pass through."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    if extra:
        env.update(extra)
    return env


@dataclasses.dataclass
class Run:
    exit_code: int
    stdout: bytes
    stderr: bytes = b""
    names: bytes = None  # NAMES.H copied out of a mount namespace, if any


RUN_TIMEOUT = 30


def searchable_by_everyone(path):
    """Whether every folder from path up to / may be searched by any user."""
    path = os.path.abspath(path)
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(path)
        if parent == path:
            return True
        path = parent


_shared_copy = None


def program_for_every_user():
    """The command that runs a copy of the program that every user can
    reach: the build may lie in a folder that only its owner can enter (a
    home folder of mode 700, one made by mktemp -d). The program file
    (KORVIDAL_PROGRAM, under the words of KORVIDAL_EMULATOR_COMMAND in a
    cross build) is copied once a test process, into a folder of its own in
    the temporary folder, which goes when the process ends. Skips the case
    when the temporary folder itself is out of reach."""
    global _shared_copy
    if _shared_copy is None:
        folder = tempfile.mkdtemp(prefix="korvidal-program-")
        atexit.register(shutil.rmtree, folder, ignore_errors=True)
        if not searchable_by_everyone(os.path.dirname(folder)):
            raise unittest.SkipTest("the temporary folder %s cannot be entered by every user, so no copy of "
                                    "the program there can be run as another one" % os.path.dirname(folder))
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, "korvidal")
        shutil.copyfile(os.environ.get("KORVIDAL_PROGRAM") or binary(), copy)
        os.chmod(copy, 0o755)
        _shared_copy = copy
    words = os.environ.get("KORVIDAL_EMULATOR_COMMAND")
    return [*json.loads(words), _shared_copy] if words else [_shared_copy]


def run_redirected(folder, arguments, redirections="", stdin=b""):
    """Runs the program in folder with no controlling terminal, through a
    shell that applies redirections (such as "<&-", "2>&-" or "> out.txt");
    standard input is a pipe holding stdin unless redirected."""
    completed = subprocess.run(
        ["sh", "-c", 'exec "$0" "$@" ' + redirections, binary(), *arguments], cwd=folder, input=stdin,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=program_environment(), start_new_session=True,
        timeout=RUN_TIMEOUT)
    return Run(completed.returncode, completed.stdout, completed.stderr)


def run_program(folder, stdin=b" ", env=None, preexec_fn=None, stdout=None, user=None, arguments=()):
    """Runs the program in folder with stdin as standard input and the
    given command-line arguments.

    stdout: None captures standard output; otherwise a file object or
    descriptor it is sent to (then Run.stdout is empty). user: a uid the
    program runs as, with that same number as gid and no further groups; it
    runs a copy of the program that user can reach (program_for_every_user()),
    and the case is skipped when folder lies where that user cannot go.
    """
    ids = {}
    command = [binary()]
    if user is not None:
        parent = os.path.dirname(os.path.abspath(folder))
        if not searchable_by_everyone(parent):
            raise unittest.SkipTest("uid %d cannot enter the folder %s, where the case runs" % (user, parent))
        ids = {"user": user, "group": user, "extra_groups": []}
        command = program_for_every_user()
    completed = subprocess.run(
        [*command, *arguments], cwd=folder, input=stdin,
        stdout=subprocess.PIPE if stdout is None else stdout,
        stderr=subprocess.PIPE, env=program_environment(env), start_new_session=True,
        preexec_fn=preexec_fn, timeout=RUN_TIMEOUT, **ids)
    return Run(completed.returncode, completed.stdout or b"", completed.stderr)


def start_program(test, folder, stdin=b" "):
    """Starts the program in folder and gives it stdin; finish() collects it.
    With stdin None, standard input stays open for give_key(). A program
    still running when the test ends is killed."""
    process = subprocess.Popen(
        [binary()], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, env=program_environment(), start_new_session=True)
    test.addCleanup(_end_process, process)
    if stdin is not None:
        give_key(process, stdin)
    return process


def _end_process(process):
    if process.poll() is None:
        process.kill()
    process.wait()
    for stream in (process.stdin, process.stdout, process.stderr):
        if stream is not None:
            stream.close()


def give_key(process, stdin=b" "):
    """Writes the rest of standard input and closes it."""
    process.stdin.write(stdin)
    process.stdin.close()
    process.stdin = None


def read_output_until(process, ending):
    """Reads the program's standard output until it ends with ending (or the
    output closes); the bytes read, which finish() no longer sees."""
    deadline = time.monotonic() + RUN_TIMEOUT
    shown = b""
    while not shown.endswith(ending):
        ready, _, _ = select.select([process.stdout], [], [], max(0, deadline - time.monotonic()))
        if not ready:
            break  # too slow: the caller sees what came so far
        byte = os.read(process.stdout.fileno(), 1)
        if not byte:
            break
        shown += byte
    return shown


def finish(process, shown=b""):
    """Waits for the program; shown is output read from it before."""
    stdout, stderr = process.communicate(timeout=RUN_TIMEOUT)
    return Run(process.returncode, shown + stdout, stderr)


def open_fifo_writer(fifo):
    """Opens fifo for writing at once, before any reader (Linux opens a FIFO
    for reading and writing without waiting), so that the program finds a
    writer at the other end when it opens it; a FIFO nobody writes when it is
    opened reads as empty. Closing the file ends the data, once the program
    has opened the FIFO."""
    return os.fdopen(os.open(fifo, os.O_RDWR), "wb", buffering=0)


def define_file_for_output(size):
    """DEFS.CON (lines ending in CR LF) whose conversion gives a NAMES.H of
    exactly size bytes, and that NAMES.H."""
    remaining = size - len(HEADER)
    if remaining != 0 and remaining < 20:
        raise ValueError("no define lines fit into %d bytes" % size)
    items = []
    while remaining > 0:
        length = remaining if remaining <= 84 else 64  # bytes of "#", item, CR LF
        item = (b"define N%06d " % len(items)).ljust(length - 3, b"v")
        items.append(item)
        remaining -= length
    return lines(*items), names_h(*items)


def unwritable_standard_outputs(test):
    """(what, options for subprocess.run) for a standard output that takes
    no byte: closed, or a pipe whose reader has gone; what the options open
    is closed after `test`."""
    def closed():
        return {"preexec_fn": lambda: os.close(1), "stdout": subprocess.PIPE}

    def reader_gone():
        reader, writer = os.pipe()
        os.close(reader)
        test.addCleanup(os.close, writer)
        return {"stdout": writer}

    return (("standard output closed", closed), ("a pipe nobody reads", reader_gone))


def make_folder(test):
    """A fresh empty folder, removed after the test."""
    folder = tempfile.mkdtemp(prefix="korvidal-e2e-")
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


def write_file(folder, name, data, mode=None):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)
    return path


def read_file(folder, name):
    """The bytes of a file, or None when it does not exist."""
    try:
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


# --- faults that need a private mount namespace ---------------------------

_NAMESPACE_SETUP_FAILED = 97
_namespace_probe = None


def mount_namespace_unavailable():
    """Why a private mount namespace with a tmpfs cannot be had here, or None."""
    global _namespace_probe
    if _namespace_probe is None:
        if os.geteuid() != 0:
            _namespace_probe = "needs root to mount in a private mount namespace"
        elif shutil.which("unshare") is None:
            _namespace_probe = "unshare is not installed"
        else:
            with tempfile.TemporaryDirectory() as folder:
                probe = subprocess.run(
                    ["unshare", "-m", "--propagation", "private",
                     "mount", "-t", "tmpfs", "-o", "size=4k", "tmpfs", folder],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
            _namespace_probe = "" if probe.returncode == 0 else (
                "unshare -m cannot mount a tmpfs here: " + probe.stderr.decode(errors="replace"))
    return _namespace_probe or None


def skip_without_mount_namespace(test):
    reason = mount_namespace_unavailable()
    if reason:
        test.skipTest(reason)


def _run_in_mount_namespace(test, folder, plan, stdin):
    plan = dict(plan, folder=folder, binary=binary(), env=program_environment(plan.get("env")))
    completed = subprocess.run(
        ["unshare", "-m", "--propagation", "private", sys.executable, "-m", "tests.e2e.korvidal_run",
         "--in-mount-namespace", json.dumps(plan)],
        input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
        cwd=SOURCE_ROOT, timeout=RUN_TIMEOUT)
    if completed.returncode == _NAMESPACE_SETUP_FAILED:
        test.fail("mount namespace setup failed: " + completed.stderr.decode(errors="replace"))
    return completed


def run_on_small_disk(test, files, room, stdin=b" ", no_free_entry=False):
    """Runs the program in a folder on a tmpfs that holds files (name -> bytes)
    and then has exactly room bytes free (a multiple of the page size), and,
    with no_free_entry, no room for one more file. Run.names is NAMES.H as
    the program left it, or None."""
    skip_without_mount_namespace(test)
    page = os.sysconf("SC_PAGE_SIZE")
    if room % page:
        raise ValueError("tmpfs room comes in whole pages of %d bytes" % page)
    folder = make_folder(test)
    seed = os.path.join(folder, "seed")
    os.mkdir(seed)
    for name, data in files.items():
        write_file(seed, name, data)
    completed = _run_in_mount_namespace(
        test, folder, {"kind": "small_disk", "room": room, "no_free_entry": no_free_entry}, stdin)
    return Run(completed.returncode, completed.stdout, completed.stderr,
               read_file(folder, "result/NAMES.H"))


def run_in_read_only_folder(test, folder, stdin=b" ", arguments=()):
    """Runs the program in folder, bind-mounted read-only in a private mount
    namespace (the folder itself stays writable outside it)."""
    skip_without_mount_namespace(test)
    completed = _run_in_mount_namespace(test, folder, {"kind": "read_only", "arguments": list(arguments)}, stdin)
    return Run(completed.returncode, completed.stdout, completed.stderr)


def _fill_up(disk, room):
    """Writes a filler file so that exactly room bytes stay free on disk."""
    stats = os.statvfs(disk)
    spare = stats.f_bavail * stats.f_frsize - room
    if spare < 0:
        raise RuntimeError("tmpfs too small: %d bytes free" % (stats.f_bavail * stats.f_frsize))
    with open(os.path.join(disk, ".filler"), "wb") as filler:
        filler.write(b"\0" * spare)
    stats = os.statvfs(disk)
    if stats.f_bavail * stats.f_frsize != room:
        raise RuntimeError("filler left %d bytes, not %d" % (stats.f_bavail * stats.f_frsize, room))


def _use_up_entries(disk):
    """Creates empty files until the tmpfs takes no further one."""
    for number in itertools.count():
        try:
            open(os.path.join(disk, ".entry%d" % number), "xb").close()
        except OSError as error:
            if error.errno != errno.ENOSPC:
                raise
            return


def _namespace_child(plan):
    """Inside the private mount namespace: prepare the folder, run the
    program with this process's standard input and output, and exit with its
    exit code."""
    folder = plan["folder"]
    try:
        if plan["kind"] == "small_disk":
            seed = os.path.join(folder, "seed")
            disk = os.path.join(folder, "disk")
            os.mkdir(disk)
            seed_size = sum(os.path.getsize(os.path.join(seed, n)) for n in os.listdir(seed))
            size = seed_size + plan["room"] + (1 << 20)
            options = "size=%d,mode=0755" % size
            if plan["no_free_entry"]:
                options += ",nr_inodes=%d" % (len(os.listdir(seed)) + 16)
            subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", disk], check=True)
            for name in os.listdir(seed):
                shutil.copyfile(os.path.join(seed, name), os.path.join(disk, name))
            _fill_up(disk, plan["room"])
            if plan["no_free_entry"]:
                _use_up_entries(disk)
            run_in = disk
        else:
            subprocess.run(["mount", "--bind", folder, folder], check=True)
            subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)
            run_in = folder
    except (OSError, RuntimeError, subprocess.CalledProcessError) as error:
        print(error, file=sys.stderr)
        sys.exit(_NAMESPACE_SETUP_FAILED)

    code = subprocess.run([plan["binary"], *plan.get("arguments", [])], cwd=run_in, env=plan["env"]).returncode
    if plan["kind"] == "small_disk":
        names = os.path.join(run_in, "NAMES.H")
        if os.path.lexists(names):
            os.mkdir(os.path.join(folder, "result"))
            shutil.copyfile(names, os.path.join(folder, "result", "NAMES.H"))
    sys.exit(code)


class KorvidalTestCase(unittest.TestCase):
    """Assertions on what a run shows."""

    maxDiff = None

    def assertNormalEnd(self, run, names_expected=None, folder=None, stderr=b""):
        """A complete conversion: every line on standard output, exit code 0,
        standard error holding stderr (the warning about line ends, or
        nothing) and NAMES.H holding names_expected."""
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.stdout, COMPLETED)
        self.assertEqual(run.stderr, stderr)
        if names_expected is not None:
            names = run.names if folder is None else read_file(folder, "NAMES.H")
            self.assertEqual(names, names_expected)

    def assertReports(self, run, shown_before, *texts, stderr=b""):
        """Standard output is shown_before followed by exactly one report per
        text, in order, the exit code is the number of the first (0 when
        there is none), and standard error holds stderr. Returns the
        reports."""
        self.assertEqual(run.exit_code, ERROR_NUMBERS[texts[0]] if texts else 0,
                         "exit code: the number of the first error")
        self.assertEqual(run.stderr, stderr)
        self.assertEqual(run.stdout[:len(shown_before)], shown_before,
                         "standard output up to the report")
        reports = parse_reports(run.stdout[len(shown_before):])
        self.assertIsNotNone(reports, "not a sequence of reports: %r"
                             % run.stdout[len(shown_before):])
        self.assertEqual([report.text for report in reports], list(texts))
        return reports


if __name__ == "__main__" and sys.argv[1:2] == ["--in-mount-namespace"]:
    _namespace_child(json.loads(sys.argv[2]))
