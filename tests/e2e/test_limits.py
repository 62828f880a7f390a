"""Items at and around the limits, and DEFS.CON files that change while they
are read: the built program, run with key "a" on a redirected standard input
and no controlling terminal, in a fresh folder."""
import os
import threading
import time
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, CONVERTING_SHOWN, HEADER, ILLEGAL_FUNCTION_CALL, INPUT_PAST_END, LINE_FEED_WARNED,
    KorvidalTestCase, RUN_TIMEOUT, finish, make_folder, open_fifo_writer, read_file, run_program,
    start_program, write_file)

KEY = b"a"


class LimitTestCase(KorvidalTestCase):
    def setUp(self):
        self.folder = make_folder(self)

    def run_on(self, defs, folder=None):
        """Runs the program on DEFS.CON bytes defs, in folder (the test's own
        folder unless given)."""
        folder = folder or self.folder
        write_file(folder, "DEFS.CON", defs)
        return run_program(folder, stdin=KEY)

    def names(self, folder=None):
        return read_file(folder or self.folder, "NAMES.H")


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
                folder = make_folder(self)
                run = self.run_on(before + line + b"\r\n", folder)
                if converted:
                    item = line.strip(b'"').rstrip(b" ")
                    self.assertNormalEnd(run, HEADER + b"#define BEFORE 1\r\n#" + item + b"\r\n", folder)
                else:
                    self.assertReports(run, CONVERTING_SHOWN, ILLEGAL_FUNCTION_CALL)
                    self.assertEqual(self.names(folder), HEADER + b"#define BEFORE 1\r\n")

    def test_leading_spaces_are_not_gathered(self):
        # Spaces before the item are skipped before gathering starts.
        line = b" " * 1000 + b"define " + b"z" * (32766 - 7)
        run = self.run_on(line + b"\r\n")
        self.assertNormalEnd(run, HEADER + b"#" + line.lstrip(b" ") + b"\r\n", self.folder)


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
        run = self.run_on(defs)
        expected = [b"define A 1", long_plain, quoted_text, b"define B 2",
                    b"define WITHNUL " + b"n" * 777, b"define T " + b"t" * 5000]
        self.assertNormalEnd(run, HEADER + b"".join(b"#" + e + b"\r\n" for e in expected), self.folder)


class DegenerateFileTest(LimitTestCase):
    def test_files_of_one_byte_repeated(self):
        cases = [
            # (what, DEFS.CON, the report expected after "Converting...", if
            # any, standard error)
            ("only spaces", b" " * 100_000, INPUT_PAST_END, b""),
            ("only line feeds", b"\n" * 100_000, None, LINE_FEED_WARNED),
            ("a million commas", b"," * 1_000_000, None, b""),
        ]
        for what, defs, report, stderr in cases:
            with self.subTest(what):
                folder = make_folder(self)
                run = self.run_on(defs, folder)
                if report is None:
                    self.assertNormalEnd(run, stderr=stderr)
                else:
                    self.assertReports(run, CONVERTING_SHOWN, report, stderr=stderr)
                self.assertEqual(self.names(folder), HEADER)

    def test_a_million_commas_after_a_define(self):
        # Each comma ends an item; the last one is followed by the end of data.
        run = self.run_on(b"define X 1" + b"," * 1_000_000 + b"define Y 2")
        self.assertNormalEnd(run, HEADER + b"#define X 1\r\n#define Y 2\r\n", self.folder)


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
        path = write_file(self.folder, "DEFS.CON",
                          b"".join(b"define EARLY %d\r\n" % i for i in range(100_000)))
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
            run = finish(start_program(self, self.folder, stdin=KEY))
        finally:
            stop.set()
            thread.join()
        self.assertEqual(run.exit_code, 0, run.stdout[len(CONVERTING_SHOWN):])
        self.assertTrue(run.stdout.startswith(CONVERTING_SHOWN), run.stdout[:300])
        # The last line read may have been caught half written.
        lines = names_lines(self.names())
        self.assertGreaterEqual(len(lines), 100_000)
        self.assertEqual(lines[:100_000], [b"#define EARLY %d" % i for i in range(100_000)])
        for n, line in enumerate(lines[100_000:]):
            whole = b"#define LATE %d" % n
            self.assertTrue(line == whole or (n == len(lines) - 100_001 and whole.startswith(line)),
                            line)
        self.assertNotIn(b"AFTER", self.names())
        # A line caught half written can end the reading with an error only
        # if it ends in spaces, which these lines never do.
        self.assertNormalEnd(run)

    def test_fifo_fed_slowly(self):
        # On a FIFO the program takes each byte as it comes, and, where no
        # Ctrl-Z comes, only the writer closing its end is the end of data.
        if not hasattr(os, "mkfifo"):
            self.skipTest("this host has no FIFOs")
        path = os.path.join(self.folder, "DEFS.CON")
        os.mkfifo(path)
        first = b"define A 1\r\n  define B 2\r\n"
        rest = b"define C 3\r\n" + b"define D 4"
        closed = threading.Event()
        failure = []
        fifo = open_fifo_writer(path)

        def writer():
            try:
                try:
                    for byte in first + rest:
                        fifo.write(bytes([byte]))
                        time.sleep(0.01)
                    time.sleep(0.3)  # the program must still be waiting here
                    failure.append(None if program.poll() is None else "ended before the writer closed")
                finally:
                    fifo.close()
                    closed.set()
            except OSError as error:
                failure.append(str(error))
                closed.set()

        program = start_program(self, self.folder, stdin=KEY)
        thread = threading.Thread(target=writer)
        thread.start()
        try:
            if not closed.wait(RUN_TIMEOUT):
                program.kill()
                self.fail("the writer could not finish: the program never opened the FIFO")
            run = finish(program)
        finally:
            thread.join(RUN_TIMEOUT)
        self.assertEqual(failure, [None])
        self.assertNormalEnd(run, HEADER + b"#define A 1\r\n#define B 2\r\n#define C 3\r\n#define D 4\r\n", self.folder)


if __name__ == "__main__":
    unittest.main()
