"""Whole conversions of DEFS.CON into NAMES.H, and quitting at the prompt."""

import os
import unittest

from tests.e2e import whole_file_cases
from tests.e2e.korvidal_run import (
    CLOSING_1, CLOSING_2, CONVERTING, ERROR_NUMBERS, HEADER, LINE_FEED_WARNED, OPENING_DEFS,
    OPENING_NAMES, PROMPT, PROMPTED, TITLE, KorvidalTestCase, define_file_for_output, lines, make_folder,
    names_h, read_file, run_program, write_file)


class NormalConversionTest(KorvidalTestCase):

    def convert(self, defs, key=b" "):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", defs)
        run = run_program(folder, stdin=key)
        return folder, run

    def test_every_message_line_and_the_names_file(self):
        # A whole run written out byte for byte, as a user finds it.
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

    def test_whole_files(self):
        # Every case of tests/cases/whole_files.txt: NAMES.H, standard output
        # up to the closing lines or the report, standard error and the exit
        # code.
        statements, cases = whole_file_cases.load()
        self.assertTrue(cases)
        shown_lines = [TITLE, PROMPT, b"", OPENING_DEFS, OPENING_NAMES, CONVERTING, CLOSING_1, CLOSING_2]
        error_texts = {number: text for text, number in ERROR_NUMBERS.items()}
        for case in cases:
            with self.subTest(case.name):
                folder, run = self.convert(case.defs)
                self.assertEqual(read_file(folder, "NAMES.H"), HEADER + case.names)
                stderr = LINE_FEED_WARNED if case.warns else b""
                if case.error is None:
                    self.assertNormalEnd(run, stderr=stderr)
                else:
                    reports = self.assertReports(run, lines(*shown_lines[:case.statement.lines_shown]),
                                                 error_texts[case.error], stderr=stderr)
                    self.assertEqual(reports[0].location, case.statement.location)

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
