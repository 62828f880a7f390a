"""The case-blind lookup of DEFS.CON and NAMES.H in the current folder: a
folder of any size is read entry by entry, so a tight memory limit does not
stop the conversion; a folder that may be searched but not listed still
finds the lower-case names."""

import os
import resource
import shutil
import tempfile
import unittest

from tests.e2e.korvidal_run import (
    KorvidalTestCase, make_folder, names_h, read_file, run_program, sanitizer_build, write_file)

NOBODY = 65534
ENTRIES = 300_000
DEFS = b"define A 1\r\n"
CONVERTED = names_h(b"define A 1")
MIB = 1 << 20


def address_space_limit(size):
    """A function for preexec_fn: limits the program's address space to size
    bytes, as prlimit --as does."""
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (size, size))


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

    def test_conversion_under_a_memory_limit(self):
        if sanitizer_build():
            self.skipTest("a sanitizer build reserves far more address space than the limits tried")
        # (case, files put in the folder, the file that receives the output)
        cases = [
            ("no names file yet", {"defs.con": DEFS}, "NAMES.H"),
            ("lower-case names file", {"DEFS.CON": DEFS, "names.h": b"old\r\n"}, "names.h"),
            ("two spellings: first in byte order", {"Defs.Con": DEFS, "names.H": b"old\r\n",
                                                    "Names.h": b"old\r\n"}, "Names.h"),
        ]
        for limit in (8 * MIB, 16 * MIB, 32 * MIB):
            for name, files, receiver in cases:
                with self.subTest(name, limit_mib=limit // MIB):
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
