"""A disk that fills up while NAMES.H is written: on a small tmpfs and under a
file-size limit."""

import os
import resource
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, CONVERTING_SHOWN, DISK_FULL, INPUT_PAST_END, OPENING_NAMES_SHOWN, TOO_MANY_FILES,
    KorvidalTestCase, define_file_for_output, make_folder, read_file, run_on_small_disk, run_program,
    skip_without_mount_namespace, write_file)

BLOCK = 512


def final_write_out_size(room):
    """An output size whose 512-byte blocks all fit during the conversion but
    whose last piece, written at the end, does not."""
    if room % BLOCK:
        return (room // BLOCK + 1) * BLOCK
    return room + 100


def cases(room):
    """(name, NAMES.H size, trailing spaces in DEFS.CON, shown before the
    reports, report texts, NAMES.H bytes kept)."""
    return [
        ("output that just fits", room, False, COMPLETED, [], room),
        ("full during the conversion", room + 1500, False, CONVERTING_SHOWN, [DISK_FULL], room),
        ("full at the final write-out", final_write_out_size(room), False, COMPLETED,
         [DISK_FULL], room),
        ("full at the final write-out after a read past the end",
         final_write_out_size(room), True, CONVERTING_SHOWN, [INPUT_PAST_END, DISK_FULL], room),
    ]


class FullDiskCases:
    """The same cases on two kinds of full disk; run_full(defs, room) runs the
    program and returns the run and NAMES.H."""

    room = None

    def run_full(self, defs, room):
        raise NotImplementedError

    def test_disk_full_cases(self):
        for name, size, trailing_spaces, shown, texts, kept in cases(self.room):
            with self.subTest(name):
                defs, names = define_file_for_output(size)
                if trailing_spaces:
                    defs += b"  "
                run, written = self.run_full(defs, self.room)
                reports = self.assertReports(run, shown, *texts)
                self.assertEqual(written, names[:kept])
                if len(reports) == 2:
                    # The write-out at the end belongs to the statement that
                    # failed first.
                    self.assertEqual(reports[1].location, reports[0].location)
                    self.assertEqual(reports[1].load_base, reports[0].load_base)

    def test_no_room_at_all(self):
        defs, _ = define_file_for_output(300)
        run, written = self.run_full(defs, 0)
        self.assertReports(run, COMPLETED, DISK_FULL)
        self.assertEqual(written, b"")


class SmallTmpfsTest(FullDiskCases, KorvidalTestCase):

    def setUp(self):
        skip_without_mount_namespace(self)
    @property
    def room(self):
        return 2 * os.sysconf("SC_PAGE_SIZE")  # tmpfs room comes in whole pages

    def run_full(self, defs, room):
        run = run_on_small_disk(self, {"DEFS.CON": defs}, room)
        return run, run.names

    def test_room_of_an_old_names_file_is_reused(self):
        # The old contents are cut away before the first block is written, so
        # their pages take new bytes; the file grows in whole blocks only.
        page = os.sysconf("SC_PAGE_SIZE")
        defs, names = define_file_for_output(4 * page)
        run = run_on_small_disk(self, {"DEFS.CON": defs, "NAMES.H": b"\xee" * page}, page)
        self.assertReports(run, CONVERTING_SHOWN, DISK_FULL)
        self.assertEqual(run.names, names[:2 * page])


class NoFreeEntryTest(KorvidalTestCase):
    """A tmpfs that takes no further file: NAMES.H cannot be created."""

    def setUp(self):
        skip_without_mount_namespace(self)

    def test_no_free_entry(self):
        defs, names = define_file_for_output(300)
        for name, old_names, shown, texts, names_after in (
                ("missing NAMES.H", None, OPENING_NAMES_SHOWN, [TOO_MANY_FILES], None),
                ("old NAMES.H reused", b"old\r\n", COMPLETED, [], names)):
            with self.subTest(name):
                files = {"DEFS.CON": defs}
                if old_names is not None:
                    files["NAMES.H"] = old_names
                run = run_on_small_disk(self, files, 4096, no_free_entry=True)
                self.assertReports(run, shown, *texts)
                self.assertEqual(run.names, names_after)


class FileSizeLimitTest(FullDiskCases, KorvidalTestCase):
    room = 1000  # not a whole number of blocks: the last write is cut short

    def run_full(self, defs, room):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", defs)

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (room, room))

        run = run_program(folder, preexec_fn=limit_file_size)
        return run, read_file(folder, "NAMES.H")


class NamesLinkedToFullDeviceTest(KorvidalTestCase):
    """NAMES.H a link to a device on which every write fails for lack of room."""

    def test_full_device(self):
        for name, size, shown in (("output of one block", 300, COMPLETED),
                                  ("output of many blocks", 5000, CONVERTING_SHOWN)):
            with self.subTest(name):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", define_file_for_output(size)[0])
                os.symlink("/dev/full", os.path.join(folder, "NAMES.H"))
                run = run_program(folder)
                self.assertReports(run, shown, DISK_FULL)
                self.assertEqual(os.readlink(os.path.join(folder, "NAMES.H")), "/dev/full")


if __name__ == "__main__":
    unittest.main()
