"""The statement location in the report tells which step of the conversion
failed."""

import os
import resource
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, CONVERTING_SHOWN, DEVICE_IO_ERROR, DISK_FULL, FILE_NOT_FOUND, ILLEGAL_FUNCTION_CALL,
    INPUT_PAST_END, OPENING_DEFS_SHOWN, OPENING_NAMES_SHOWN, PATH_FILE_ACCESS_ERROR,
    KorvidalTestCase, define_file_for_output, make_folder, run_program, write_file)

FILE_SIZE_LIMIT = 1000


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


class StatementLocationTest(KorvidalTestCase):

    def failing_run(self, defs=None, defs_directory=False, defs_link=None, names_directory=False,
                    limited=False):
        folder = make_folder(self)
        if defs is not None:
            write_file(folder, "DEFS.CON", defs)
        if defs_directory:
            os.mkdir(os.path.join(folder, "DEFS.CON"))
        if defs_link:
            os.symlink(defs_link, os.path.join(folder, "DEFS.CON"))
        if names_directory:
            os.mkdir(os.path.join(folder, "NAMES.H"))
        return run_program(folder, preexec_fn=limit_file_size if limited else None)

    def location(self, shown, text, **setup):
        (report,) = self.assertReports(self.failing_run(**setup), shown, text)
        return report.location

    def test_locations_grow_in_the_order_of_the_steps(self):
        # One failure per step, in the order the driver runs them.
        steps = [
            ("open DEFS.CON", OPENING_DEFS_SHOWN, FILE_NOT_FOUND, {}),
            ("open NAMES.H", OPENING_NAMES_SHOWN, PATH_FILE_ACCESS_ERROR,
             {"defs": b"define A 1\r\n", "names_directory": True}),
            ("read item", CONVERTING_SHOWN, INPUT_PAST_END, {"defs": b""}),
            ("write line", CONVERTING_SHOWN, DISK_FULL,
             {"defs": define_file_for_output(3 * FILE_SIZE_LIMIT)[0], "limited": True}),
            ("normal end", COMPLETED, DISK_FULL,
             {"defs": define_file_for_output(FILE_SIZE_LIMIT + 20)[0], "limited": True}),
        ]
        locations = []
        for name, shown, text, setup in steps:
            with self.subTest(name):
                locations.append((self.location(shown, text, **setup), name))
        self.assertEqual(len(locations), len(steps))
        self.assertEqual(sorted(locations), locations, "locations in step order")
        self.assertEqual(len({location for location, _ in locations}), len(steps),
                         "every step has a location of its own")

    def test_location_belongs_to_the_statement_not_the_error(self):
        # Different failures of one statement, each in a run of its own.
        groups = [
            ("open DEFS.CON", [
                (OPENING_DEFS_SHOWN, FILE_NOT_FOUND, {}),
                (OPENING_DEFS_SHOWN, PATH_FILE_ACCESS_ERROR, {"defs_directory": True})]),
            ("read item", [
                (CONVERTING_SHOWN, INPUT_PAST_END, {"defs": b"define A 1\r\n  "}),
                (CONVERTING_SHOWN, ILLEGAL_FUNCTION_CALL, {"defs": b"define " + b"L" * 40000})]
             + ([(CONVERTING_SHOWN, DEVICE_IO_ERROR, {"defs_link": "/proc/self/mem"})]
                if os.path.exists("/proc/self/mem") else [])),
        ]
        for name, failures in groups:
            with self.subTest(name):
                locations = {self.location(shown, text, **setup) for shown, text, setup in failures}
                self.assertEqual(len(locations), 1, locations)


if __name__ == "__main__":
    unittest.main()
