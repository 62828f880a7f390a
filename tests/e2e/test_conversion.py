"""Whole conversions of DEFS.CON into NAMES.H, and quitting at the prompt."""

import os
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, CONVERTING_SHOWN, ILLEGAL_FUNCTION_CALL, INPUT_PAST_END, PROMPTED, KorvidalTestCase,
    define_file_for_output, make_folder, names_h, read_file, run_program, write_file)


class NormalConversionTest(KorvidalTestCase):

    def convert(self, defs, key=b" "):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", defs)
        run = run_program(folder, stdin=key)
        return folder, run

    def test_every_message_line_and_the_names_file(self):
        folder, run = self.convert(b"define RED 1\r\n// a comment\r\ndefine GREEN 2\r\n")
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.stdout, (
            b"KORVIDAL - DEFS.CON to NAMES.H converter\r\n"
            b"Press X to quit, any other key to start conversion.\r\n"
            b"\r\n"
            b"Opening DEFS.CON...\r\n"
            b"Opening NAMES.H...\r\n"
            b"Converting...\r\n"
            b"Done! I originally wrote this program for making a names.h file\r\n"
            b"for LameDuke and my Vellumark TC\r\n"))
        self.assertEqual(read_file(folder, "NAMES.H"), (
            b"// This names.h file created using KORVIDAL\r\n"
            b"// Be careful when changing this file - it is parsed by Editart and Build.\r\n"
            b"#define RED 1\r\n"
            b"#define GREEN 2\r\n"))
        self.assertEqual(sorted(os.listdir(folder)), ["DEFS.CON", "NAMES.H"])

    def test_any_key_but_x_starts_the_conversion(self):
        for key in (b"y", b"\r", b"\x1b", b"1", b"\x00"):
            with self.subTest(key=key):
                folder, run = self.convert(b"define A 1\r\n", key=key)
                self.assertNormalEnd(run, names_h(b"define A 1"), folder)

    def test_line_rules_of_the_items(self):
        # One line per row: what it contributes to NAMES.H after the headers.
        rows = [
            (b"define GREEN 1", [b"define GREEN 1"]),
            (b"   define RED 2  ", [b"define RED 2"]),
            (b"\tdefine BLUE 3", [b"define BLUE 3"]),
            (b"define GREY 4\t", [b"define GREY 4\t"]),
            (b"defined ABC 5", [b"defined ABC 5"]),
            (b"Define PINK 6", []),
            (b"definitely 7", []),
            (b"defin", []),
            (b"define", [b"define"]),
            (b"define   ", [b"define"]),
            (b"", []),
            (b"     ", []),
            (b"// a comment", []),
            (b"define A 1, 2", [b"define A 1"]),
            (b"\"define Q\" 9", [b"define Q"]),
            (b"//EOF", []),
            (b"// eof", []),
            (b"define HIGH \x80\xff\x01\x7f", [b"define HIGH \x80\xff\x01\x7f"]),
            (b"define " + b"L" * 300, [b"define " + b"L" * 300]),
            (b"define NUL\x00 X", [b"define NUL X"]),
        ]
        defs = b"".join(line + b"\r\n" for line, _ in rows)
        written = [item for _, items in rows for item in items]
        folder, run = self.convert(defs)
        self.assertNormalEnd(run, names_h(*written), folder)

    def test_whole_files(self):
        # DEFS.CON bytes -> define items in NAMES.H, and whether the last read
        # runs past the end (62) instead of a normal end.
        cases = [
            ("last line without CR LF",
             b"define A 1\r\ndefine B 2", [b"define A 1", b"define B 2"], False),
            ("Ctrl-Z after the last CR LF",
             b"define A 1\r\n\x1adefine B 2\r\n", [b"define A 1"], False),
            ("Ctrl-Z right after the last line",
             b"define A 1\x1a\r\ndefine B 2\r\n", [b"define A 1"], False),
            ("Ctrl-Z in the middle of a line",
             b"define A 1\r\ndefine B\x1a 2\r\ndefine C 3\r\n", [b"define A 1", b"define B"], False),
            ("spaces after the last CR LF",
             b"define A 1\r\ndefine B 2\r\n   ", [b"define A 1", b"define B 2"], True),
            ("empty line at the end",
             b"define A 1\r\n\r\n", [b"define A 1"], False),
            ("line feeds only: one long item",
             b"define A 1\ndefine B 2\n", [b"define A 1define B 2"], False),
            ("carriage returns only",
             b"define A 1\rdefine B 2\r", [b"define A 1", b"define B 2"], False),
            ("stop marker, content after it never read",
             b"define A 1\r\n// EOF\r\ndefine B 2\r\n   ", [b"define A 1"], False),
            ("indented stop marker with text",
             b"define A 1\r\n  // EOF here\r\ndefine B 2\r\n", [b"define A 1"], False),
            ("stop marker as the last line without CR LF",
             b"define A 1\r\n// EOF", [b"define A 1"], False),
            ("a comma-ended define item then the rest of the line",
             b"define A 1,define B 2\r\n", [b"define A 1", b"define B 2"], False),
            ("no define items",
             b"// nothing here\r\n", [], False),
            ("quoted item across a line end, comma kept",
             b"\"define Q 1,\r\n 2\"\r\ndefine B 2\r\n", [b"define Q 1,\r\n 2", b"define B 2"], False),
            ("quoted item without its closing quote",
             b"define A 1\r\n\"define Q 1\r\n", [b"define A 1", b"define Q 1\r\n"], False),
        ]
        for name, defs, items, past_end in cases:
            with self.subTest(name):
                folder, run = self.convert(defs)
                if past_end:
                    self.assertReports(run, CONVERTING_SHOWN, INPUT_PAST_END)
                else:
                    self.assertEqual(run.stdout, COMPLETED)
                    self.assertEqual(run.exit_code, 0)
                self.assertEqual(read_file(folder, "NAMES.H"), names_h(*items))

    def test_output_around_the_block_size(self):
        # The write buffer passes 512-byte blocks; the file must not depend on
        # where they fall.
        for size in (512, 513, 1023, 1024, 1025, 200 * 1024 + 77):
            with self.subTest(size=size):
                defs, names = define_file_for_output(size)
                folder, run = self.convert(defs)
                self.assertNormalEnd(run, names, folder)
                self.assertEqual(len(read_file(folder, "NAMES.H")), size)


class ReadBlockBoundaryTest(KorvidalTestCase):
    """DEFS.CON is read in 512-byte blocks; line ends, given-back bytes and the
    Ctrl-Z byte must work wherever a block ends."""

    def convert(self, defs):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", defs)
        run = run_program(folder)
        self.assertNormalEnd(run)
        return read_file(folder, "NAMES.H")

    def test_carriage_return_only_lines_across_blocks(self):
        # 13-byte lines put every byte of a line on some block end.
        items = [b"define C%04d" % n for n in range(1000)]
        self.assertEqual(self.convert(b"".join(item + b"\r" for item in items)), names_h(*items))

    def test_ctrl_z_around_block_ends(self):
        defs, _ = define_file_for_output(4000)
        for end in list(range(505, 520)) + list(range(1019, 1030)):
            with self.subTest(end=end):
                kept = defs[:end]
                parts = kept.split(b"\r\n")
                parts[-1] = parts[-1].rstrip(b"\r")
                items = [part.rstrip(b" ") for part in parts if part]
                written = [item for item in items if item[:6] == b"define"]
                names = self.convert(kept + b"\x1a" + b"define AFTER\r\n")
                self.assertEqual(names, names_h(*written))


class LongItemTest(KorvidalTestCase):
    """An item may gather up to 32766 bytes, counted before its trailing
    spaces are dropped."""

    def test_item_lengths(self):
        longest = b"define " + b"L" * (32766 - 7)
        cases = [
            ("longest item", longest + b"\r\n", [longest], False),
            ("one byte too long", longest + b"L\r\n", [], True),
            ("too long only with its trailing spaces", b"define A" + b" " * 32759 + b"\r\n",
             [], True),
            ("line feeds only: all lines one item", b"define A 1\n" * 4000, [], True),
            ("leading spaces are not gathered", b" " * 40000 + b"define A 1\r\n",
             [b"define A 1"], False),
        ]
        for name, defs, items, too_long in cases:
            with self.subTest(name):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", defs)
                run = run_program(folder)
                if too_long:
                    self.assertReports(run, CONVERTING_SHOWN, ILLEGAL_FUNCTION_CALL)
                else:
                    self.assertNormalEnd(run)
                self.assertEqual(read_file(folder, "NAMES.H"), names_h(*items))


class QuitTest(KorvidalTestCase):

    def test_x_touches_nothing(self):
        old_names = b"old names\r\n"
        # Files before the run -> they stay exactly so.
        setups = [
            ("DEFS.CON and NAMES.H", {"DEFS.CON": b"define A 1\r\n", "NAMES.H": old_names}),
            ("DEFS.CON only", {"DEFS.CON": b"define A 1\r\n"}),
            ("nothing at all", {}),
        ]
        for key in (b"x", b"X", b"x\r\n"):
            for name, files in setups:
                with self.subTest(key=key, files=name):
                    folder = make_folder(self)
                    for file_name, data in files.items():
                        write_file(folder, file_name, data)
                    run = run_program(folder, stdin=key)
                    self.assertEqual(run.exit_code, 0)
                    self.assertEqual(run.stdout, PROMPTED)
                    self.assertEqual(sorted(os.listdir(folder)), sorted(files))
                    for file_name, data in files.items():
                        self.assertEqual(read_file(folder, file_name), data)

    def test_empty_standard_input_ends_like_quitting(self):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", b"define A 1\r\n")
        run = run_program(folder, stdin=b"")
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.stdout, PROMPTED)
        self.assertEqual(os.listdir(folder), ["DEFS.CON"])


if __name__ == "__main__":
    unittest.main()
