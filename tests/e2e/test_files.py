"""What DEFS.CON and NAMES.H may be on disk, and what becomes of them."""

import os
import resource
import signal
import stat
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, CONVERTING_SHOWN, DEVICE_IO_ERROR, DEVICE_UNAVAILABLE, FILE_ALREADY_OPEN,
    FILE_NOT_FOUND, HEADER, INPUT_PAST_END, OPENING_DEFS_SHOWN, OPENING_NAMES_SHOWN,
    PATH_FILE_ACCESS_ERROR, PATH_NOT_FOUND, PROMPTED, TOO_MANY_FILES, KorvidalTestCase, finish,
    give_key, make_folder, names_h, open_fifo_writer, read_file, read_output_until, run_program,
    sanitizer_build, start_program, write_file)

DEFS = b"define A 1\r\ndefine B 2\r\n"
CONVERTED = names_h(b"define A 1", b"define B 2")


class DefinitionsFileTest(KorvidalTestCase):

    def test_missing_definitions_leave_the_names_file_alone(self):
        for old_names in (None, b"old contents\r\n"):
            with self.subTest(old_names=old_names):
                folder = make_folder(self)
                if old_names is not None:
                    write_file(folder, "NAMES.H", old_names)
                run = run_program(folder)
                self.assertReports(run, OPENING_DEFS_SHOWN, FILE_NOT_FOUND)
                self.assertEqual(read_file(folder, "NAMES.H"), old_names)

    def test_definitions_without_any_item(self):
        for defs in (b"", b"   ", b"\x1adefine A 1\r\n"):
            with self.subTest(defs=defs):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", defs)
                run = run_program(folder)
                self.assertReports(run, CONVERTING_SHOWN, INPUT_PAST_END)
                self.assertEqual(read_file(folder, "NAMES.H"), HEADER)

    def test_definitions_that_are_a_directory(self):
        folder = make_folder(self)
        os.mkdir(os.path.join(folder, "DEFS.CON"))
        run = run_program(folder)
        self.assertReports(run, OPENING_DEFS_SHOWN, PATH_FILE_ACCESS_ERROR)
        self.assertEqual(os.listdir(folder), ["DEFS.CON"])

    def test_definitions_that_fail_to_read(self):
        # The process's own memory file opens like an ordinary file, but
        # reading it from offset 0 is an input/output error.
        if not os.path.exists("/proc/self/mem"):
            self.skipTest("no /proc/self/mem on this host to give a read error")
        folder = make_folder(self)
        os.symlink("/proc/self/mem", os.path.join(folder, "DEFS.CON"))
        run = run_program(folder)
        self.assertReports(run, CONVERTING_SHOWN, DEVICE_IO_ERROR)
        self.assertEqual(read_file(folder, "NAMES.H"), HEADER)

    def start_on_a_definitions_fifo(self):
        """The program converting from a DEFS.CON FIFO that has given it its
        first line: the folder, the FIFO's writer (closing it ends the
        data), the program, and what it has shown, up to "Converting..."."""
        folder = make_folder(self)
        fifo = os.path.join(folder, "DEFS.CON")
        os.mkfifo(fifo)
        writer = open_fifo_writer(fifo)
        self.addCleanup(writer.close)
        process = start_program(self, folder)
        writer.write(b"define A 1\r\n")
        return folder, writer, process, read_output_until(process, CONVERTING_SHOWN)

    def test_definitions_from_a_fifo_end_at_their_first_ctrl_z(self):
        # A FIFO is not a device: its first Ctrl-Z byte ends the data, while
        # the writer still holds its end open, and nothing after it is read.
        folder, writer, process, shown = self.start_on_a_definitions_fifo()
        with writer:
            writer.write(b"define B\x1a 2\r\ndefine C 3\r\n")
            # Collected before the writer closes: the Ctrl-Z alone ends it.
            run = finish(process, shown)
        self.assertNormalEnd(run, names_h(b"define A 1", b"define B"), folder)

    def test_interrupt_signal_does_not_stop_the_conversion(self):
        folder, writer, process, shown = self.start_on_a_definitions_fifo()
        with writer:
            # The program waits for more of DEFS.CON when the interrupt key
            # is pressed.
            os.killpg(process.pid, signal.SIGINT)
            writer.write(b"define B 2\r\n")
        self.assertNormalEnd(finish(process, shown), CONVERTED, folder)

    def test_a_name_that_leads_through_a_file_is_path_not_found(self):
        # A symbolic link whose target goes on below a plain file.
        for name, shown in (("DEFS.CON", OPENING_DEFS_SHOWN), ("NAMES.H", OPENING_NAMES_SHOWN)):
            with self.subTest(name):
                folder = make_folder(self)
                write_file(folder, "plain", b"not a folder\r\n")
                if name != "DEFS.CON":
                    write_file(folder, "DEFS.CON", DEFS)
                os.symlink(os.path.join("plain", name), os.path.join(folder, name))
                run = run_program(folder)
                self.assertReports(run, shown, PATH_NOT_FOUND)
                self.assertEqual(read_file(folder, "plain"), b"not a folder\r\n")


class WorkingFolderTest(KorvidalTestCase):

    def test_folder_names_are_not_judged_by_the_file_name_rules(self):
        # The rules for bad file names cover the two fixed names, not the
        # folders above them, however long or odd their names are.
        for subfolder in ("a,b;c[d]", "x..y.z", "with space", os.fsdecode(b"\xe9t\xe9"),
                          "d" * 200 + "/" + "e" * 100):
            with self.subTest(subfolder=subfolder[:20]):
                folder = os.path.join(make_folder(self), subfolder)
                os.makedirs(folder)
                write_file(folder, "DEFS.CON", DEFS)
                run = run_program(folder)
                self.assertNormalEnd(run, CONVERTED, folder)

    def test_working_folder_removed_before_start(self):
        folder = make_folder(self)
        gone = os.path.join(folder, "gone")
        os.mkdir(gone)
        # The program starts inside the folder, which is removed under it.
        run = run_program(gone, preexec_fn=lambda: os.rmdir(gone))
        self.assertReports(run, OPENING_DEFS_SHOWN, DEVICE_UNAVAILABLE)
        self.assertFalse(os.path.exists(gone))


class NamesFileTest(KorvidalTestCase):

    def folder_with_definitions(self):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", DEFS)
        return folder

    def test_longer_old_names_file_keeps_no_old_byte(self):
        folder = self.folder_with_definitions()
        write_file(folder, "NAMES.H", b"\xee" * 5000)
        run = run_program(folder)
        self.assertNormalEnd(run, CONVERTED, folder)

    def test_names_file_that_is_a_directory(self):
        folder = self.folder_with_definitions()
        os.mkdir(os.path.join(folder, "NAMES.H"))
        run = run_program(folder)
        self.assertReports(run, OPENING_NAMES_SHOWN, PATH_FILE_ACCESS_ERROR)
        self.assertTrue(os.path.isdir(os.path.join(folder, "NAMES.H")))
        self.assertEqual(read_file(folder, "DEFS.CON"), DEFS)

    def test_names_file_that_is_the_definitions_file(self):
        for name, link in (("symbolic link", os.symlink), ("hard link", os.link)):
            with self.subTest(name):
                folder = self.folder_with_definitions()
                link(os.path.join(folder, "DEFS.CON"), os.path.join(folder, "NAMES.H"))
                run = run_program(folder)
                self.assertReports(run, OPENING_NAMES_SHOWN, FILE_ALREADY_OPEN)
                self.assertEqual(read_file(folder, "DEFS.CON"), DEFS)

    def test_names_file_linked_to_the_null_device(self):
        # A device takes the bytes; there is no old contents to cut.
        folder = self.folder_with_definitions()
        os.symlink(os.devnull, os.path.join(folder, "NAMES.H"))
        run = run_program(folder)
        self.assertNormalEnd(run)
        self.assertTrue(stat.S_ISCHR(os.stat(os.devnull).st_mode))
        self.assertEqual(os.readlink(os.path.join(folder, "NAMES.H")), os.devnull)

    def test_letter_case_of_the_file_names(self):
        # Files before the run -> the folder's entries and their bytes after it.
        cases = [
            ("lower-case files reused",
             {"defs.con": DEFS, "names.h": b"old\r\n"}, {"defs.con": DEFS, "names.h": CONVERTED}),
            ("mixed-case definitions, names file created in upper case",
             {"Defs.Con": DEFS}, {"Defs.Con": DEFS, "NAMES.H": CONVERTED}),
            ("lower-case definitions, names file created in upper case",
             {"defs.con": DEFS}, {"defs.con": DEFS, "NAMES.H": CONVERTED}),
            ("upper-case definitions, lower-case names file reused",
             {"DEFS.CON": DEFS, "names.h": b"\xee" * 700}, {"DEFS.CON": DEFS, "names.h": CONVERTED}),
            ("both spellings present: the upper-case files are used",
             {"DEFS.CON": DEFS, "defs.con": b"define LOWER\r\n", "NAMES.H": b"old\r\n",
              "names.h": b"lower\r\n"},
             {"DEFS.CON": DEFS, "defs.con": b"define LOWER\r\n", "NAMES.H": CONVERTED,
              "names.h": b"lower\r\n"}),
        ]
        for name, before, after in cases:
            with self.subTest(name):
                folder = make_folder(self)
                for file_name, data in before.items():
                    write_file(folder, file_name, data)
                run = run_program(folder)
                self.assertNormalEnd(run)
                self.assertEqual(sorted(os.listdir(folder)), sorted(after))
                for file_name, data in after.items():
                    self.assertEqual(read_file(folder, file_name), data, file_name)


class OpenFileLimitTest(KorvidalTestCase):
    """The process may open no further file when it opens DEFS.CON or
    NAMES.H."""

    def test_open_file_limit(self):
        if sanitizer_build():
            # Their memory checks open a pipe, which fails at the limit.
            self.skipTest("a sanitizer build needs free files of its own at the open-file limit")
        # The limit is lowered once the prompt is shown, so the program could
        # load and start: standard input, output and error use three files.
        cases = [
            ("no file free for DEFS.CON", 3, {}, OPENING_DEFS_SHOWN, FILE_NOT_FOUND, None),
            ("no file free for a new NAMES.H", 4, {}, OPENING_NAMES_SHOWN, TOO_MANY_FILES, None),
            ("no file free for an old NAMES.H", 4, {"NAMES.H": b"old\r\n"},
             OPENING_NAMES_SHOWN, TOO_MANY_FILES, b"old\r\n"),
        ]
        for name, limit, files, shown, text, names_after in cases:
            with self.subTest(name):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", DEFS)
                for file_name, data in files.items():
                    write_file(folder, file_name, data)
                process = start_program(self, folder, stdin=None)
                prompted = read_output_until(process, PROMPTED)
                resource.prlimit(process.pid, resource.RLIMIT_NOFILE, (limit, limit))
                give_key(process)
                self.assertReports(finish(process, prompted), shown, text)
                self.assertEqual(read_file(folder, "NAMES.H"), names_after)


class NamesFifoTest(KorvidalTestCase):
    """NAMES.H a FIFO: the bytes go to whoever reads it, with nothing cut."""

    def start_with_fifos(self):
        """Starts the program on a FIFO DEFS.CON and a FIFO NAMES.H that a
        reader holds open; returns once NAMES.H is open in the program."""
        folder = make_folder(self)
        defs, names = os.path.join(folder, "DEFS.CON"), os.path.join(folder, "NAMES.H")
        os.mkfifo(defs)
        os.mkfifo(names)
        reader = os.fdopen(os.open(names, os.O_RDONLY | os.O_NONBLOCK), "rb", buffering=0)
        self.addCleanup(reader.close)
        writer = open_fifo_writer(defs)
        process = start_program(self, folder)
        shown = read_output_until(process, CONVERTING_SHOWN[-15:])
        self.assertEqual(shown, CONVERTING_SHOWN)
        return process, writer, reader, shown

    def test_reader_takes_every_byte(self):
        process, writer, reader, shown = self.start_with_fifos()
        with writer:
            writer.write(DEFS)
        run = finish(process, shown)
        self.assertNormalEnd(run)
        self.assertEqual(reader.read(), CONVERTED)

    def test_reader_gone_before_the_write_out(self):
        process, writer, reader, shown = self.start_with_fifos()
        reader.close()
        with writer:
            writer.write(DEFS)
        run = finish(process, shown)
        self.assertReports(run, COMPLETED, PATH_FILE_ACCESS_ERROR)


if __name__ == "__main__":
    unittest.main()
