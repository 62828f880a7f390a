"""Under a limit on the address space (ulimit -v) the program either runs,
ends with its report of 7 "Out of memory" or 14 "Out of string space", or
is refused by the loader before it starts; it never aborts. The limit is
tried in small steps from just below the smallest one the loader accepts
to well above it. A statically linked program has no loader: below the
smallest limit its C library's start-up dies instead, before the program's
first line."""

import signal
import unittest

from tests.e2e.korvidal_run import (
    COMPLETED, ERROR_NUMBERS, FILE_NOT_FOUND, OPENING_DEFS_SHOWN, OUT_OF_MEMORY, OUT_OF_STRING_SPACE,
    KorvidalTestCase, address_space_limit, binary, emulator, lines, make_folder, parse_reports,
    run_program, sanitizer_build, smallest_address_space, statically_linked, write_file)

STEP = 4 * 1024
BELOW = 64 * 1024       # tried below the smallest limit the loader accepts
ABOVE = 3 * 1024 * 1024  # and above it


def loader_refused(run):
    """Whether the dynamic loader gave up before the program ran: it ends
    with 127, a code the program never uses, having written nothing on
    standard output and its one line of why on standard error. What that
    line says depends on where it ran out ("error while loading shared
    libraries: ...", "out of memory", "cannot allocate TLS data structures
    for initial thread" and others), so any line is taken."""
    return (run.exit_code == 127 and run.stdout == b"" and run.stderr.endswith(b"\n")
            and run.stderr.count(b"\n") == 1)


def start_up_died(run):
    """Whether the C library's start-up in a statically linked program gave
    up before the program ran. Its error path there needs memory too and
    ends the process by SIGSEGV, having written nothing."""
    return run.exit_code == -signal.SIGSEGV and run.stdout == b"" and run.stderr == b""


class AddressLimitTest(KorvidalTestCase):

    def setUp(self):
        if sanitizer_build():
            self.skipTest("a sanitizer build needs far more address space than any limit tried here")
        if emulator():
            self.skipTest("the limit would bind the emulator (%s) as well as the program, and the "
                          "emulator's own failures are not the program's" % emulator())
        self.static = statically_linked(binary())

    def run_limited(self, folder, limit):
        return run_program(folder, preexec_fn=address_space_limit(limit))

    def smallest_accepted_limit(self, folder):
        """The smallest limit, to a step, at which the program starts (and
        shows its first line). Far below it the kernel cannot even set up
        the process; nearer, the loader refuses."""
        return smallest_address_space(lambda limit: self.run_limited(folder, limit).stdout != b"",
                                      256 * 1024, 256 * 1024 * 1024, STEP)

    def assertAcceptableEnd(self, run, limit, smallest, shown_prefixes, is_normal_end):
        where = "limit %d KiB: exit %d, %r %r" % (limit // 1024, run.exit_code, run.stdout[-80:], run.stderr[:120])
        self.assertNotIn(b"terminate called", run.stderr, where)
        # Only a static program below the smallest limit may die before its
        # first line; at the smallest limit and above it has started.
        if self.static and limit < smallest and start_up_died(run):
            return "refused"
        self.assertGreaterEqual(run.exit_code, 0, where)  # no signal, SIGABRT included
        if loader_refused(run):
            self.assertEqual(run.stdout, b"", where)
            return "refused"
        if is_normal_end(run):
            self.assertEqual(run.stderr, b"", where)
            return "normal"
        # Out of memory or of string space, reported after the lines shown
        # up to that moment.
        for shown in reversed(shown_prefixes):  # the longest first
            if run.stdout.startswith(shown):
                reports = parse_reports(run.stdout[len(shown):])
                if reports:
                    texts = [report.text for report in reports]
                    self.assertIn(texts[0], (OUT_OF_MEMORY, OUT_OF_STRING_SPACE), where)
                    self.assertEqual(run.exit_code, ERROR_NUMBERS[texts[0]], where)
                    return "report"
        self.fail("neither a normal end nor a report of 7 or 14: " + where)

    def sweep(self, folder, shown_normally, is_normal_end):
        """shown_normally: the message lines a run shows on its way."""
        smallest = self.smallest_accepted_limit(folder)
        shown_prefixes = [lines(*shown_normally[:n]) for n in range(len(shown_normally) + 1)]
        seen = set()
        for limit in range(smallest - BELOW, smallest + ABOVE, STEP):
            run = self.run_limited(folder, limit)
            seen.add(self.assertAcceptableEnd(run, limit, smallest, shown_prefixes, is_normal_end))
        # The steps cross from the loader's refusal to runs that end as they
        # would without a limit.
        self.assertIn("refused", seen)
        self.assertIn("normal", seen)

    def test_a_conversion(self):
        folder = make_folder(self)
        write_file(folder, "DEFS.CON", b"define A 1\r\n" + b"define " + b"L" * 32000 + b"\r\n" + b"define B 2\r\n" * 200)
        self.sweep(folder, COMPLETED.split(b"\r\n")[:-1],
                   lambda run: run.exit_code == 0 and run.stdout == COMPLETED)

    def test_a_run_that_ends_with_a_report(self):
        # No DEFS.CON: the report of 53 after "Opening DEFS.CON..." is this
        # run's own end.
        folder = make_folder(self)

        def is_normal_end(run):
            reports = parse_reports(run.stdout[len(OPENING_DEFS_SHOWN):])
            return (run.stdout.startswith(OPENING_DEFS_SHOWN) and reports is not None
                    and [r.text for r in reports] == [FILE_NOT_FOUND] and run.exit_code == 53)

        self.assertTrue(is_normal_end(run_program(folder)))
        self.sweep(folder, OPENING_DEFS_SHOWN.split(b"\r\n")[:-1], is_normal_end)


if __name__ == "__main__":
    unittest.main()
