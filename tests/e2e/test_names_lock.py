"""One writer at a time per NAMES.H: while a run writes it, a second run, or
any program that holds a lock on it, gets "Permission denied" when it opens
NAMES.H and leaves the file to the one that holds it."""

import fcntl
import os
import signal
import time
import unittest

from tests.e2e.korvidal_run import (
    OPENING_NAMES_SHOWN, PERMISSION_DENIED, KorvidalTestCase, finish, make_folder, names_h, read_file,
    run_program, start_program, write_file)

ITEMS = 2_000_000


def process_state(pid):
    """The state letter of a process: R, S, T (stopped), Z (ended) ..."""
    with open("/proc/%d/stat" % pid, "rb") as stat:
        return stat.read().rsplit(b")", 1)[1].split()[0].decode()


class SecondRunTest(KorvidalTestCase):

    def test_second_run_while_the_first_writes(self):
        if not os.path.exists("/proc/self/stat"):
            self.skipTest("no /proc on this host to see that the first run is held")
        items = [b"define ITEM_%07d %d" % (n, n * 7) for n in range(ITEMS)]
        defs = b"".join(item + b"\r\n" for item in items)
        converted = names_h(*items)
        del items
        for where in ("same folder", "another folder, NAMES.H a link to it"):
            with self.subTest(where):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", defs)
                names = os.path.join(folder, "NAMES.H")
                first = start_program(self, folder)
                # The first run is held still in the middle of its NAMES.H, as
                # a slow disk would hold it, while the second run comes and
                # goes.
                while first.poll() is None and not (os.path.exists(names) and os.path.getsize(names) > 0):
                    pass
                os.kill(first.pid, signal.SIGSTOP)
                while process_state(first.pid) not in "TZ":
                    time.sleep(0.001)
                self.assertEqual(process_state(first.pid), "T", "the first run ended before it was held")
                self.assertLess(os.path.getsize(names), len(converted))

                if where == "same folder":
                    second_folder = folder
                else:
                    second_folder = make_folder(self)
                    write_file(second_folder, "DEFS.CON", b"define SECOND 2\r\n")
                    os.symlink(names, os.path.join(second_folder, "NAMES.H"))
                try:
                    second = run_program(second_folder)
                finally:
                    os.kill(first.pid, signal.SIGCONT)
                self.assertReports(second, OPENING_NAMES_SHOWN, PERMISSION_DENIED)
                self.assertNormalEnd(finish(first))
                written = read_file(folder, "NAMES.H")
                self.assertEqual(len(written), len(converted))
                self.assertTrue(written == converted, "NAMES.H differs from the first run's conversion")


class LockedByAnotherProgramTest(KorvidalTestCase):

    def test_names_file_locked_by_another_program(self):
        # The two kinds of lock programs take: a record lock as fcntl() and
        # lockf() take it, and a flock() lock, each held here while the run
        # comes and goes; the kinds never see each other on a local disk.
        old = b"old names\r\n"
        cases = (("fcntl write lock", "r+b", fcntl.lockf, fcntl.LOCK_EX),
                 ("fcntl read lock", "rb", fcntl.lockf, fcntl.LOCK_SH),
                 ("flock exclusive lock", "rb", fcntl.flock, fcntl.LOCK_EX),
                 ("flock shared lock", "rb", fcntl.flock, fcntl.LOCK_SH))
        for kind, mode, take, lock in cases:
            with self.subTest(kind):
                folder = make_folder(self)
                write_file(folder, "DEFS.CON", b"define A 1\r\n")
                names = write_file(folder, "NAMES.H", old)
                os.utime(names, ns=(1_000_000_000, 1_000_000_000))
                with open(names, mode) as holder:
                    take(holder, lock | fcntl.LOCK_NB)
                    run = run_program(folder)
                    self.assertReports(run, OPENING_NAMES_SHOWN, PERMISSION_DENIED)
                    self.assertEqual(read_file(folder, "NAMES.H"), old)
                    self.assertEqual(os.stat(names).st_mtime_ns, 1_000_000_000, "NAMES.H was written")
                # Once the lock is given back, the file is converted as usual.
                self.assertNormalEnd(run_program(folder), names_h(b"define A 1"), folder)

if __name__ == "__main__":
    unittest.main()
