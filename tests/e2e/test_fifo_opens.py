"""FIFOs with nobody at their other end: the opens of DEFS.CON and NAMES.H
never wait. DEFS.CON that nobody writes reads as empty; NAMES.H that nobody
reads cannot be opened. (A FIFO with a process at its other end is read in
blocks up to its first Ctrl-Z, and written as a device: tests/e2e/test_files.py
and test_limits.py.)"""

import os
import stat
import unittest

from tests.e2e.korvidal_run import (
    CONVERTING_SHOWN, DEVICE_UNAVAILABLE, HEADER, INPUT_PAST_END, OPENING_NAMES_SHOWN,
    KorvidalTestCase, make_folder, read_file, run_program, write_file)


class FifoWithoutPartnerTest(KorvidalTestCase):

    def test_fifos_nobody_is_at_the_other_end_of(self):
        # (case, DEFS.CON a FIFO, NAMES.H a FIFO, shown before the report,
        # report, NAMES.H afterwards when it is a file)
        cases = [
            ("definitions nobody writes", True, False, CONVERTING_SHOWN, INPUT_PAST_END, HEADER),
            ("names file nobody reads", False, True, OPENING_NAMES_SHOWN, DEVICE_UNAVAILABLE, None),
            ("both", True, True, OPENING_NAMES_SHOWN, DEVICE_UNAVAILABLE, None),
        ]
        for name, defs_fifo, names_fifo, shown, text, names_after in cases:
            with self.subTest(name):
                folder = make_folder(self)
                defs, names = os.path.join(folder, "DEFS.CON"), os.path.join(folder, "NAMES.H")
                if defs_fifo:
                    os.mkfifo(defs)
                else:
                    write_file(folder, "DEFS.CON", b"define A 1\r\n")
                if names_fifo:
                    os.mkfifo(names)
                run = run_program(folder)  # fails with a timeout if an open waits
                self.assertReports(run, shown, text)
                self.assertEqual(sorted(os.listdir(folder)), ["DEFS.CON", "NAMES.H"])
                self.assertEqual(stat.S_ISFIFO(os.stat(defs).st_mode), defs_fifo)
                if names_fifo:
                    self.assertTrue(stat.S_ISFIFO(os.stat(names).st_mode))
                else:
                    self.assertEqual(read_file(folder, "NAMES.H"), names_after)


if __name__ == "__main__":
    unittest.main()
