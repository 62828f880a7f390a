"""Runs one unittest module as "python3 -m unittest -v MODULE" does, and
writes down what became of each of its cases for tests/run_tests.py.

    python3 -m tests.run_module tests.e2e.test_conversion

When KORVIDAL_CASE_RESULTS names a folder, the file NAME.json there
(NAME from KORVIDAL_CASE_NAME, the CTest test's name) lists every case
(test method) that ran: whether it failed (a failure or an error, in the
case or in one of its subtests) and the reasons of the skips in it (the
case's own or a subtest's). A failure in a class's or the module's set-up
counts as a failed case of its own, and a skip there as a skipped one.

When KORVIDAL_TIME_LIMIT gives a number of seconds, the module may take
that long: then the case that is running fails with TimeLimitReached,
raised where it waits, its clean-ups run (they end the terminals and
programs it started) and no further case starts. CTest's own limit, a
little later, kills a module whose clean-ups hang too, and all it started
with it only where they stayed in its process tree.
"""

import json
import os
import signal
import sys
import unittest


class TimeLimitReached(Exception):
    """The module's time limit ran out while this case was running."""


class RecordingResult(unittest.TextTestResult):
    """The verbose text result, which also keeps each case's outcome."""

    def __init__(self, *arguments, **keywords):
        super().__init__(*arguments, **keywords)
        self.cases = {}

    def _case(self, test):
        test = getattr(test, "test_case", test)  # a subtest counts for its case
        return self.cases.setdefault(test.id(), {"failed": False, "skipped": []})

    def startTest(self, test):
        super().startTest(test)
        self._case(test)

    def _failed(self, test):
        self._case(test)["failed"] = True

    def addError(self, test, err):
        super().addError(test, err)
        self._failed(test)

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._failed(test)

    def addUnexpectedSuccess(self, test):
        super().addUnexpectedSuccess(test)
        self._failed(test)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._failed(test)

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        reasons = self._case(test)["skipped"]
        if reason not in reasons:
            reasons.append(reason)

    def startTestRun(self):
        super().startTestRun()
        limit = os.environ.get("KORVIDAL_TIME_LIMIT")
        if limit:
            signal.signal(signal.SIGALRM, self._time_ran_out)
            signal.setitimer(signal.ITIMER_REAL, float(limit))

    def stopTestRun(self):
        signal.setitimer(signal.ITIMER_REAL, 0)
        super().stopTestRun()

    def _time_ran_out(self, signal_number, frame):
        self.stop()  # no case starts after this one
        raise TimeLimitReached("the module's time limit of %s s ran out in this case"
                               % os.environ["KORVIDAL_TIME_LIMIT"])


def main(module):
    suite = unittest.defaultTestLoader.loadTestsFromName(module)
    runner = unittest.TextTestRunner(verbosity=2, resultclass=RecordingResult,
                                     warnings=None if sys.warnoptions else "default")
    result = runner.run(suite)
    folder = os.environ.get("KORVIDAL_CASE_RESULTS")
    if folder:
        name = os.environ.get("KORVIDAL_CASE_NAME") or module
        cases = [dict(outcome, id=case) for case, outcome in result.cases.items()]
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as record:
            json.dump({"module": module, "cases": cases}, record)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.run_module MODULE")
    sys.exit(main(sys.argv[1]))
