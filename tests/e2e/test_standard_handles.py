"""Standard descriptors 0, 1 and 2 closed when the program starts: each gets
the null device before anything is opened, so no file of the program takes
its number. A closed standard input has ended (the key read ends the run),
a closed standard output loses the messages. Without a terminal (no
controlling terminal, pipes) and on a real terminal (tmux)."""

import os
import subprocess
import time
import unittest

from tests.e2e.korvidal_run import (COMPLETED, OPENING_DEFS, PROMPTED, RUN_TIMEOUT, KorvidalTestCase, binary,
                                    finish, make_folder, names_h, open_fifo_writer, program_environment,
                                    read_file, write_file)
from tests.e2e.tmux_session import CLEAR, CLOSING_2, PROMPT_LINE, TITLE, TerminalTestCase

DEFS = b"define A 1\r\ndefine B 2\r\n"
CONVERTED = names_h(b"define A 1", b"define B 2")

# Shell redirections that close each descriptor.
CLOSING = {0: "<&-", 1: ">&-", 2: "2>&-"}


def start_with_closed(folder, descriptor, stdin=b" "):
    """Starts the program in folder (no controlling terminal) with the
    descriptor closed; the others are pipes, standard input holding stdin."""
    process = subprocess.Popen(["sh", "-c", 'exec "$0" %s' % CLOSING[descriptor], binary()], cwd=folder,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=program_environment(), start_new_session=True)
    if descriptor != 0:
        process.stdin.write(stdin)
    process.stdin.close()
    process.stdin = None
    return process


def descriptors(pid):
    """Descriptor number -> what it is open on, for the process pid."""
    folder = "/proc/%d/fd" % pid
    found = {}
    for fd in os.listdir(folder):
        try:
            found[int(fd)] = os.readlink(os.path.join(folder, fd))
        except FileNotFoundError:
            pass  # closed between the listing and the look (the shell still starting the program)
    return found


class ClosedDescriptorWithoutTerminalTest(KorvidalTestCase):
    def test_closed_standard_input_ends_at_the_key_read(self):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", DEFS)
        write_file(folder, "NAMES.H", b"kept")
        run = finish(start_with_closed(folder, 0))
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.stdout, PROMPTED)
        self.assertEqual(read_file(folder, "NAMES.H"), b"kept")
        self.assertEqual(read_file(folder, "DEFS.CON"), DEFS)

    def test_no_file_takes_a_closed_descriptor(self):
        # DEFS.CON is a FIFO: the program holds it open while it waits for
        # its data, and its descriptors can be looked at then.
        for descriptor, shown in ((1, b""), (2, COMPLETED)):
            with self.subTest(closed=descriptor):
                folder = make_folder(self)
                fifo = os.path.join(folder, "DEFS.CON")
                os.mkfifo(fifo)
                with open_fifo_writer(fifo) as writer:
                    process = start_with_closed(folder, descriptor)
                    self.addCleanup(process.kill)
                    # The writer is there before the program opens DEFS.CON.
                    deadline = time.monotonic() + RUN_TIMEOUT
                    while fifo not in descriptors(process.pid).values() and time.monotonic() < deadline:
                        time.sleep(0.005)
                    open_on = descriptors(process.pid)
                    self.assertEqual(open_on.get(descriptor), os.devnull, open_on)
                    held = [fd for fd, target in open_on.items() if target == fifo]
                    self.assertEqual(len(held), 1, open_on)
                    self.assertGreater(held[0], 2, "DEFS.CON took a standard descriptor: %r" % open_on)
                    writer.write(DEFS)
                run = finish(process)
                self.assertEqual(run.exit_code, 0)
                self.assertEqual(run.stdout, shown)
                self.assertEqual(read_file(folder, "NAMES.H"), CONVERTED)


class ClosedDescriptorOnTerminalTest(TerminalTestCase):
    def test_closed_standard_input_ends_after_the_key_press(self):
        # The terminal's key ends the wait; the key read meets the end of the
        # closed input, so nothing is converted and the key stays typed.
        with open(self.path("NAMES.H"), "wb") as old:
            old.write(b"kept")
        session = self.open_session()
        session.start_program(before=CLEAR, redirections=CLOSING[0])
        self.wait_at_prompt(session)
        session.send_keys("a")
        session.wait_for_shell(typed="a")
        screen = session.screen()
        self.assertEqual(screen[0:2], [TITLE, PROMPT_LINE])
        self.assertNotIn(OPENING_DEFS.decode("ascii"), screen)
        with open(self.path("NAMES.H"), "rb") as names:
            self.assertEqual(names.read(), b"kept")
        with open(self.path("DEFS.CON"), "rb") as defs:
            self.assertEqual(defs.read(), b"define A 1\r\ndefine B 2\r\n")

    def test_closed_standard_output_loses_the_messages_and_converts(self):
        session = self.open_session()
        session.start_program(before=CLEAR, redirections=CLOSING[1])
        session.wait_for(session.program_waits, "the key wait")
        session.send_keys("a")
        session.wait_for_shell()
        screen = session.screen()
        self.assertNotIn(TITLE, screen)
        self.assertNotIn(CLOSING_2, screen)
        with open(self.path("NAMES.H"), "rb") as names:
            self.assertEqual(names.read(), CONVERTED)

    def test_closed_standard_error_changes_nothing(self):
        session = self.open_session()
        session.start_program(before=CLEAR, redirections=CLOSING[2])
        self.wait_at_prompt(session)
        session.send_keys("a")
        session.wait_for_shell()
        screen = session.screen()
        self.assertEqual(screen[0:2], [TITLE, PROMPT_LINE])
        self.assertIn(CLOSING_2, screen)
        with open(self.path("NAMES.H"), "rb") as names:
            self.assertEqual(names.read(), CONVERTED)


if __name__ == "__main__":
    unittest.main()
