"""Files and folders the program may not read or write: permissions checked
with privileges dropped, and a folder on a read-only mount."""

import os
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, OPENING_DEFS_SHOWN, OPENING_NAMES_SHOWN, PATH_FILE_ACCESS_ERROR,
    PERMISSION_DENIED, KorvidalTestCase, make_folder, names_h, read_file, run_in_read_only_folder,
    run_program, skip_without_mount_namespace, write_file)

NOBODY = 65534
DEFS = b"define A 1\r\n"
OLD_NAMES = b"old names\r\n"


class PermissionTest(KorvidalTestCase):
    """The program runs as an unprivileged user on files that root owns."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run the program as another user")

    def test_permissions(self):
        # (name, folder mode, files: name -> (bytes, mode), shown before the
        # reports, report texts, NAMES.H afterwards)
        cases = [
            ("readable definitions, writable folder", 0o777, {"DEFS.CON": (DEFS, 0o644)},
             COMPLETED, [], names_h(b"define A 1")),
            ("definitions without read permission", 0o777, {"DEFS.CON": (DEFS, 0o200)},
             OPENING_DEFS_SHOWN, [PATH_FILE_ACCESS_ERROR], None),
            ("read-only names file", 0o777,
             {"DEFS.CON": (DEFS, 0o644), "NAMES.H": (OLD_NAMES, 0o444)},
             OPENING_NAMES_SHOWN, [PATH_FILE_ACCESS_ERROR], OLD_NAMES),
            ("names file cannot be created", 0o555, {"DEFS.CON": (DEFS, 0o644)},
             OPENING_NAMES_SHOWN, [PATH_FILE_ACCESS_ERROR], None),
        ]
        for name, folder_mode, files, shown, texts, names_after in cases:
            with self.subTest(name):
                folder = make_folder(self)
                for file_name, (data, mode) in files.items():
                    write_file(folder, file_name, data, mode)
                os.chmod(folder, folder_mode)
                run = run_program(folder, user=NOBODY)
                self.assertReports(run, shown, *texts)
                self.assertEqual(read_file(folder, "NAMES.H"), names_after)
                self.assertEqual(read_file(folder, "DEFS.CON"), DEFS)


class ReadOnlyMountTest(KorvidalTestCase):

    def setUp(self):
        skip_without_mount_namespace(self)

    def test_names_file_on_a_read_only_mount(self):
        for old_names in (None, OLD_NAMES):
            with self.subTest(old_names=old_names):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", DEFS)
                if old_names is not None:
                    write_file(folder, "NAMES.H", old_names)
                run = run_in_read_only_folder(self, folder)
                self.assertReports(run, OPENING_NAMES_SHOWN, PERMISSION_DENIED)
                self.assertEqual(read_file(folder, "NAMES.H"), old_names)


if __name__ == "__main__":
    unittest.main()
