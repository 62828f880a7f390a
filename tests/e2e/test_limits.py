"""Items at and around the limits, and DEFS.CON files that change while they
are read: the built program, run with key "a" on a redirected standard input
and no controlling terminal, in a fresh folder.

KORVIDAL_BINARY names the program under test.
"""
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

HEADER = (b"// This names.h file created using KORVIDAL\r\n"
          b"// Be careful when changing this file - it is parsed by Editart and Build.\r\n")
UP_TO_CONVERTING = (b"KORVIDAL - DEFS.CON to NAMES.H converter\r\n"
                    b"Press X to quit, any other key to start conversion.\r\n"
                    b"\r\n"
                    b"Opening DEFS.CON...\r\n"
                    b"Opening NAMES.H...\r\n"
                    b"Converting...\r\n")
CLOSING = (b"Done! I originally wrote this program for making a names.h file\r\n"
           b"for LameDuke and my Vellumark TC\r\n")
GENEROUS = 60  # seconds: only a program that hangs comes near this


def error_report(message: bytes) -> re.Pattern:
    """The screen up to "Converting..." and the report of one run-time error."""
    return re.compile(re.escape(UP_TO_CONVERTING) + rb"\r\n" + re.escape(message)
                      + rb" in module KORVIDAL at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\Z")


class Folder:
    """A fresh folder to run the program in."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="korvidal-limits-")

    def file(self, name: str) -> str:
        return os.path.join(self.path, name)

    def names(self) -> bytes:
        with open(self.file("NAMES.H"), "rb") as names:
            return names.read()

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def start_program(folder: Folder) -> subprocess.Popen:
    """Starts the program in `folder` and gives it the key "a"."""
    program = subprocess.Popen([os.environ["KORVIDAL_BINARY"]], cwd=folder.path,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    program.stdin.write(b"a")
    program.stdin.close()
    program.stdin = None  # nothing more for communicate() to send
    return program


def finish_program(program: subprocess.Popen, exit_code: int = 0) -> bytes:
    """Waits for the program to end with exit_code (after a run-time error,
    its number); its standard output."""
    try:
        out, _ = program.communicate(timeout=GENEROUS)
    except subprocess.TimeoutExpired:
        program.kill()
        program.communicate()
        raise AssertionError(f"the program did not end within {GENEROUS} s")
    if program.returncode != exit_code:
        raise AssertionError(f"exit code {program.returncode}, not {exit_code}")
    return out


def run_on(folder: Folder, defs: bytes, exit_code: int = 0) -> bytes:
    with open(folder.file("DEFS.CON"), "wb") as out:
        out.write(defs)
    return finish_program(start_program(folder), exit_code)


class LimitTestCase(unittest.TestCase):
    def setUp(self):
        if not os.environ.get("KORVIDAL_BINARY"):
            self.skipTest("KORVIDAL_BINARY does not name the program")
        self.folder = Folder()
        self.addCleanup(self.folder.remove)


class GatheredLengthTest(LimitTestCase):
    """An item may gather 32766 bytes, counted before trimming; one more is
    5 "Illegal function call"."""

    def test_items_at_and_over_the_limit(self):
        before = b"define BEFORE 1\r\n"
        cases = [
            # (what, the item's line without its CR LF, converted)
            ("32766 bytes", b"define " + b"x" * (32766 - 7), True),
            ("32767 bytes", b"define " + b"x" * (32767 - 7), False),
            ("32766 with trailing spaces", b"define " + b"y" * (32766 - 7 - 20) + b" " * 20, True),
            ("32767 of which 20 trailing spaces", b"define " + b"y" * (32767 - 7 - 20) + b" " * 20, False),
            # The opening quote is gathered, the closing one is not.
            ("32766 quoted", b'"define ' + b"q" * (32766 - 8) + b'"', True),
            ("32767 quoted", b'"define ' + b"q" * (32767 - 8) + b'"', False),
        ]
        for what, line, converted in cases:
            with self.subTest(what):
                folder = Folder()
                self.addCleanup(folder.remove)
                out = run_on(folder, before + line + b"\r\n", exit_code=0 if converted else 5)
                if converted:
                    item = line.strip(b'"').rstrip(b" ")
                    self.assertEqual(out, UP_TO_CONVERTING + CLOSING)
                    self.assertEqual(folder.names(), HEADER + b"#define BEFORE 1\r\n#" + item + b"\r\n")
                else:
                    self.assertRegex(out, error_report(b"Illegal function call"))
                    self.assertEqual(folder.names(), HEADER + b"#define BEFORE 1\r\n")

    def test_leading_spaces_are_not_gathered(self):
        # Spaces before the item are skipped before gathering starts.
        line = b" " * 1000 + b"define " + b"z" * (32766 - 7)
        out = run_on(self.folder, line + b"\r\n")
        self.assertEqual(out, UP_TO_CONVERTING + CLOSING)
        self.assertEqual(self.folder.names(), HEADER + b"#" + line.lstrip(b" ") + b"\r\n")


class LongItemTest(LimitTestCase):
    def test_items_across_many_read_blocks_and_pieces(self):
        # Odd lengths, so that items begin and end at every place in a
        # 512-byte block and a 255-byte piece; a quoted item keeps its CR LF
        # and commas; a NUL inside is dropped; a Ctrl-Z far on ends the data.
        long_plain = b"define PLAIN " + bytes(33 + i % 90 for i in range(9999))
        long_plain = long_plain.replace(b",", b";")
        quoted_text = b"define QUOTED " + b"ab,\r\ncd " * 1500
        lines = [b"define A 1", long_plain, b'  "' + quoted_text + b'"  , define B 2',
                 b"define WITH\x00NUL " + b"n" * 777, b"\tdefine T " + b"t" * 5000 + b"   "]
        defs = b"\r\n".join(lines) + b"\r\n\x1adefine AFTER 1\r\n"
        out = run_on(self.folder, defs)
        self.assertEqual(out, UP_TO_CONVERTING + CLOSING)
        expected = [b"define A 1", long_plain, quoted_text, b"define B 2",
                    b"define WITHNUL " + b"n" * 777, b"define T " + b"t" * 5000]
        self.assertEqual(self.folder.names(), HEADER + b"".join(b"#" + e + b"\r\n" for e in expected))


class DegenerateFileTest(LimitTestCase):
    def test_files_of_one_byte_repeated(self):
        cases = [
            # (what, DEFS.CON, the screen expected: exact bytes or a pattern,
            # the exit code)
            ("only spaces", b" " * 100_000, error_report(b"Input past end of file"), 62),
            ("only line feeds", b"\n" * 100_000, UP_TO_CONVERTING + CLOSING, 0),
            ("a million commas", b"," * 1_000_000, UP_TO_CONVERTING + CLOSING, 0),
        ]
        for what, defs, screen, exit_code in cases:
            with self.subTest(what):
                folder = Folder()
                self.addCleanup(folder.remove)
                out = run_on(folder, defs, exit_code)
                if isinstance(screen, bytes):
                    self.assertEqual(out, screen)
                else:
                    self.assertRegex(out, screen)
                self.assertEqual(folder.names(), HEADER)

    def test_a_million_commas_after_a_define(self):
        # Each comma ends an item; the last one is followed by the end of data.
        out = run_on(self.folder, b"define X 1" + b"," * 1_000_000 + b"define Y 2")
        self.assertEqual(out, UP_TO_CONVERTING + CLOSING)
        self.assertEqual(self.folder.names(), HEADER + b"#define X 1\r\n#define Y 2\r\n")


def names_lines(names: bytes) -> list:
    if not names.startswith(HEADER):
        raise AssertionError("NAMES.H does not begin with the header lines")
    rest = names[len(HEADER):]
    if rest and not rest.endswith(b"\r\n"):
        raise AssertionError("NAMES.H does not end with CR LF")
    return rest.split(b"\r\n")[:-1]


class ChangingFileTest(LimitTestCase):
    def test_file_growing_while_it_is_read(self):
        # A writer appends lines while the program reads: 200 at once, then a
        # Ctrl-Z, then more, slowly, until the program has ended. The program
        # must end on its own at the end of data it finds (a Ctrl-Z or the
        # end of the file), and nothing after the Ctrl-Z may reach NAMES.H.
        path = self.folder.file("DEFS.CON")
        with open(path, "wb") as out:
            out.write(b"".join(b"define EARLY %d\r\n" % i for i in range(100_000)))
        stop = threading.Event()

        def writer():
            with open(path, "ab", buffering=0) as out:
                i = 0
                while not stop.is_set():
                    if i == 200:
                        out.write(b"\x1a")
                    tag = b"LATE" if i < 200 else b"AFTER"
                    out.write(b"define %s %d\r\n" % (tag, i))
                    i += 1
                    if i > 200:
                        time.sleep(0.0005)

        thread = threading.Thread(target=writer)
        thread.start()
        try:
            out = finish_program(start_program(self.folder))
        finally:
            stop.set()
            thread.join()
        self.assertTrue(out.startswith(UP_TO_CONVERTING), out[:300])
        # The last line read may have been caught half written.
        lines = names_lines(self.folder.names())
        self.assertGreaterEqual(len(lines), 100_000)
        self.assertEqual(lines[:100_000], [b"#define EARLY %d" % i for i in range(100_000)])
        for n, line in enumerate(lines[100_000:]):
            whole = b"#define LATE %d" % n
            self.assertTrue(line == whole or (n == len(lines) - 100_001 and whole.startswith(line)),
                            line)
        self.assertNotIn(b"AFTER", self.folder.names())
        if out != UP_TO_CONVERTING + CLOSING:
            # A line caught half written can end the reading with an error
            # only if it ends in spaces, which these lines never do.
            self.fail(out[len(UP_TO_CONVERTING):])

    def test_fifo_fed_slowly(self):
        # On a FIFO the program takes each byte as it comes, and, where no
        # Ctrl-Z comes, only the writer closing its end is the end of data.
        if not hasattr(os, "mkfifo"):
            self.skipTest("this host has no FIFOs")
        path = self.folder.file("DEFS.CON")
        os.mkfifo(path)
        first = b"define A 1\r\n  define B 2\r\n"
        rest = b"define C 3\r\n" + b"define D 4"
        closed = threading.Event()
        failure = []
        # The writer is at its end before the program opens the FIFO: Linux
        # opens a FIFO for reading and writing at once. A FIFO that nobody
        # writes when it is opened reads as empty.
        fd = os.open(path, os.O_RDWR)

        def writer():
            try:
                try:
                    for byte in first + rest:
                        os.write(fd, bytes([byte]))
                        time.sleep(0.01)
                    time.sleep(0.3)  # the program must still be waiting here
                    failure.append(None if program.poll() is None else "ended before the writer closed")
                finally:
                    os.close(fd)
                    closed.set()
            except OSError as error:
                failure.append(str(error))
                closed.set()

        program = start_program(self.folder)
        thread = threading.Thread(target=writer)
        thread.start()
        try:
            if not closed.wait(GENEROUS):
                program.kill()
                self.fail("the writer could not finish: the program never opened the FIFO")
            out = finish_program(program)
        finally:
            thread.join(GENEROUS)
        self.assertEqual(failure, [None])
        self.assertEqual(out, UP_TO_CONVERTING + CLOSING)
        self.assertEqual(self.folder.names(),
                         HEADER + b"#define A 1\r\n#define B 2\r\n#define C 3\r\n#define D 4\r\n")


if __name__ == "__main__":
    unittest.main()
