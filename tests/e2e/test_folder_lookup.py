"""The case-blind lookup of DEFS.CON and NAMES.H in the current folder: a
folder of any size is read entry by entry, so a tight memory limit does not
stop the conversion; a folder that may be searched but not listed still
finds the lower-case names."""

import os
import shutil
import tempfile
import unittest

from tests.e2e.korvidal_run import (
    KorvidalTestCase, address_space_limit, emulator, make_folder, names_h, read_file, run_program, sanitizer_build,
    smallest_address_space, write_file)

NOBODY = 65534
ENTRIES = 300_000
DEFS = b"define A 1\r\n"
CONVERTED = names_h(b"define A 1")
MIB = 1 << 20
# Room given above what a conversion in a folder of one file needs: less
# than the names of the big folder alone take (300 000 of 38 bytes, 11 MiB),
# so a lookup that held the whole listing would run out at the first two.
HEADROOMS_MIB = (2, 8, 24)


class BigFolderTest(KorvidalTestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="korvidal-big-folder-")
        for n in range(ENTRIES):
            os.close(os.open(os.path.join(cls.folder, "an entry with a longer name %06d.dat" % n),
                             os.O_CREAT | os.O_WRONLY, 0o644))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def converts_in_a_small_folder(self, limit):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", DEFS)
        run = run_program(folder, preexec_fn=address_space_limit(limit))
        return run.exit_code == 0 and read_file(folder, "NAMES.H") == CONVERTED

    def test_conversion_under_a_memory_limit(self):
        if sanitizer_build():
            self.skipTest("a sanitizer build reserves far more address space than the limits tried")
        if emulator():
            self.skipTest("the limit would bind the emulator (%s) too, and how much address space it "
                          "takes to load the program varies from run to run" % emulator())
        # What a conversion needs at all depends on the target (its loader
        # and libraries, an emulator it runs under): measured first.
        needed = smallest_address_space(self.converts_in_a_small_folder, 256 * 1024, 1 << 36, 256 * 1024)
        # (case, files put in the folder, the file that receives the output)
        cases = [
            ("no names file yet", {"defs.con": DEFS}, "NAMES.H"),
            ("lower-case names file", {"DEFS.CON": DEFS, "names.h": b"old\r\n"}, "names.h"),
            ("two spellings: first in byte order", {"Defs.Con": DEFS, "names.H": b"old\r\n",
                                                    "Names.h": b"old\r\n"}, "Names.h"),
        ]
        for headroom in HEADROOMS_MIB:
            limit = needed + headroom * MIB
            for name, files, receiver in cases:
                with self.subTest(name, headroom_mib=headroom, limit_kib=limit // 1024):
                    for file_name, data in files.items():
                        write_file(self.folder, file_name, data)
                    try:
                        run = run_program(self.folder, preexec_fn=address_space_limit(limit))
                        self.assertNormalEnd(run)
                        self.assertEqual(read_file(self.folder, receiver), CONVERTED)
                        for file_name, data in files.items():
                            if file_name != receiver:
                                self.assertEqual(read_file(self.folder, file_name), data, file_name)
                        self.assertEqual(len(os.listdir(self.folder)),
                                         ENTRIES + len(files) + (receiver not in files))
                    finally:
                        for file_name in set(files) | {receiver}:
                            if os.path.exists(os.path.join(self.folder, file_name)):
                                os.unlink(os.path.join(self.folder, file_name))


class UnlistableFolderTest(KorvidalTestCase):
    """The folder has mode 333: it may be searched and written, not listed;
    the program runs as an unprivileged user."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run the program as another user")

    def test_names_found_without_a_listing(self):
        # (case, files in the folder, the folder's entries afterwards with
        # the bytes of the file that receives the output)
        cases = [
            ("lower-case names file reused", {"DEFS.CON": DEFS, "names.h": b"old\r\n"},
             {"DEFS.CON": DEFS, "names.h": CONVERTED}),
            ("both lower case", {"defs.con": DEFS, "names.h": b"old\r\n"},
             {"defs.con": DEFS, "names.h": CONVERTED}),
            ("exact names", {"DEFS.CON": DEFS, "NAMES.H": b"old\r\n", "names.h": b"lower\r\n"},
             {"DEFS.CON": DEFS, "NAMES.H": CONVERTED, "names.h": b"lower\r\n"}),
            ("no names file yet", {"DEFS.CON": DEFS}, {"DEFS.CON": DEFS, "NAMES.H": CONVERTED}),
            # A mixed-case name can be found only in a listing.
            ("mixed-case names file unseen", {"DEFS.CON": DEFS, "Names.H": b"old\r\n"},
             {"DEFS.CON": DEFS, "Names.H": b"old\r\n", "NAMES.H": CONVERTED}),
        ]
        for name, before, after in cases:
            with self.subTest(name):
                folder = make_folder(self)
                for file_name, data in before.items():
                    write_file(folder, file_name, data, 0o666)
                os.chmod(folder, 0o333)
                try:
                    run = run_program(folder, user=NOBODY)
                finally:
                    os.chmod(folder, 0o755)
                self.assertNormalEnd(run)
                self.assertEqual(sorted(os.listdir(folder)), sorted(after))
                for file_name, data in after.items():
                    self.assertEqual(read_file(folder, file_name), data, file_name)


if __name__ == "__main__":
    unittest.main()
