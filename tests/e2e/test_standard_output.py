"""Standard output that cannot take the bytes, and the NO87 entry."""

import os
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, ERROR_NUMBERS, FILE_NOT_FOUND, PROMPTED, KorvidalTestCase, make_folder, names_h,
    read_file, run_program, write_file)

DEFS = b"define A 1\r\ndefine B 2\r\n"


class UnwritableOutputTest(KorvidalTestCase):
    """Lost bytes on standard output never stop the conversion."""

    def folder_with_definitions(self):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", DEFS)
        return folder

    def test_pipe_closed_at_once(self):
        folder = self.folder_with_definitions()
        reader, writer = os.pipe()
        os.close(reader)  # every write to the pipe fails
        try:
            run = run_program(folder, stdout=writer)
        finally:
            os.close(writer)
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(read_file(folder, "NAMES.H"), names_h(b"define A 1", b"define B 2"))

    def test_full_device(self):
        # A missing DEFS.CON: the report is lost too, but the exit code
        # still tells the error.
        for defs, names, exit_code in ((DEFS, names_h(b"define A 1", b"define B 2"), 0),
                                       (None, None, ERROR_NUMBERS[FILE_NOT_FOUND])):
            with self.subTest(defs=defs):
                folder = make_folder(self)
                if defs is not None:
                    write_file(folder, "DEFS.CON", defs)
                with open("/dev/full", "wb") as full:
                    run = run_program(folder, stdout=full)
                self.assertEqual(run.exit_code, exit_code)
                self.assertEqual(read_file(folder, "NAMES.H"), names)

    def test_closed_standard_output(self):
        # With no standard output at all the files the program opens take its
        # number; none of the lines may land in them.
        folder = self.folder_with_definitions()
        run = run_program(folder, preexec_fn=lambda: os.close(1))
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(read_file(folder, "NAMES.H"), names_h(b"define A 1", b"define B 2"))
        self.assertEqual(read_file(folder, "DEFS.CON"), DEFS)


class ClosedStandardInputTest(KorvidalTestCase):

    def test_closed_standard_input_ends_like_quitting(self):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", DEFS)
        run = run_program(folder, preexec_fn=lambda: os.close(0))
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.stdout, PROMPTED)
        self.assertEqual(os.listdir(folder), ["DEFS.CON"])


class EnvironmentEntryTest(KorvidalTestCase):

    def test_no87_entry(self):
        # Environment entry -> bytes before the title line.
        cases = [
            ({"NO87": "  hello"}, b"hello\r\n"),
            ({"NO87": "hello world  "}, b"hello world  \r\n"),
            ({"NO87": "\thello"}, b"\thello\r\n"),  # only spaces count as blanks
            ({"NO87": os.fsdecode(b" \xe9\x01")}, b"\xe9\x01\r\n"),
            ({"NO87": "   "}, b""),
            ({"NO87": ""}, b""),
            ({"no87": "x"}, b""),
            ({"NO87X": "x"}, b""),
            ({}, b""),
        ]
        for env, first in cases:
            with self.subTest(env=env):
                folder = make_folder(self)
                run = run_program(folder, stdin=b"x", env=env)
                self.assertEqual(run.exit_code, 0)
                self.assertEqual(run.stdout, first + PROMPTED)

    def test_no87_line_comes_before_a_whole_conversion(self):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", DEFS)
        run = run_program(folder, env={"NO87": "  hello"})
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.stdout, b"hello\r\n" + COMPLETED)


if __name__ == "__main__":
    unittest.main()
