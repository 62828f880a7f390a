#!/usr/bin/env python3
"""Runs the tests of a preset with ctest and ends with what a person reads at
a glance: how many cases passed, failed and were skipped, and why each skip.

    tests/run_tests.py [--preset NAME] [CTEST ARGUMENTS...]

The preset is "default" unless named; the other arguments go to ctest as
they are (-L e2e, -R layers). ctest's result lines are shown as they come,
each shortened to fit 100 columns; the rest of its output (the output of a
failing test, its summary) passes unchanged. Then comes the count, one line

    tests: 350 passed, 0 failed, 8 skipped

and below it each reason of a skip once, with how many cases it skipped. A
case is a test method of a Python module (tests/run_module.py notes them)
or a CTest test of its own (a GoogleTest case, a check). The exit code is
ctest's: not 0 when a test failed.
"""

import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import xml.etree.ElementTree

WIDTH = 100

# "  3/358 Test  #12: NAME .....   Passed    0.53 sec" (the dots pad the names
# to the longest one).
RESULT_LINE = re.compile(
    r"^\s*(?P<done>\d+)/\s*(?P<total>\d+) Test\s+#\s*\d+: (?P<name>\S+) *\.*\s*"
    r"(?P<status>[^.\s].*?)\s+(?P<seconds>[0-9.]+) sec$")
START_LINE = re.compile(r"^(?P<indent>\s*Start\s+\d+: )(?P<name>\S+)$")


def shortened(name, room):
    """name, or when it is longer than room its start and end around "...",
    which keep the group of a case and its own last part."""
    if len(name) <= room:
        return name
    tail = (room - 3) // 2
    return name[:room - 3 - tail] + "..." + name[len(name) - tail:]


def result_line(line):
    """A line of ctest's output as shown here: a result line in at most
    WIDTH columns, with the name last; any other line as it is."""
    match = RESULT_LINE.match(line)
    if match:
        width = len(match["total"])
        front = "%*s/%s %-9s %7s s  " % (width, match["done"], match["total"],
                                         match["status"].lstrip("*"), match["seconds"])
        return front + shortened(match["name"], WIDTH - len(front))
    match = START_LINE.match(line)
    if match:
        return match["indent"] + shortened(match["name"], WIDTH - len(match["indent"]))
    return line


class Count:
    """Cases passed, failed and skipped, and how many each reason skipped."""

    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.skipped = 0
        self.reasons = collections.Counter()

    def add(self, failed, reasons):
        if failed:
            self.failed += 1
        elif reasons:
            self.skipped += 1
            self.reasons.update(reasons)
        else:
            self.passed += 1

    def lines(self):
        shown = ["tests: %d passed, %d failed, %d skipped" % (self.passed, self.failed, self.skipped)]
        for reason, number in sorted(self.reasons.items(), key=lambda item: (-item[1], item[0])):
            front = "%5d skipped: " % number
            shown += textwrap.wrap(reason, WIDTH, initial_indent=front, subsequent_indent=" " * len(front))
        return shown


def _gtest_skip_reason(output):
    """The message of a GoogleTest skip in a case's output."""
    lines = (output or "").splitlines()
    for number, line in enumerate(lines):
        if line.rstrip().endswith(": Skipped") and number + 1 < len(lines) and lines[number + 1].strip():
            return lines[number + 1].strip()
    return "skipped (see its output in ctest -V)"


def count_cases(junit_file, case_folder):
    """The Count of a ctest run from its JUnit report and the notes
    tests/run_module.py left in case_folder. A test that ctest could not
    run (its program missing, say) is a failed case, as ctest counts it; one
    it skipped (a GoogleTest skip) or was told to leave out (DISABLED) a
    skipped one."""
    count = Count()
    for test in xml.etree.ElementTree.parse(junit_file).getroot().iter("testcase"):
        skipped = test.find("skipped")
        skip_message = "" if skipped is None else skipped.get("message", "")
        if test.get("status") == "disabled":
            count.add(False, ["disabled in its CMake rules (DISABLED)"])
            continue
        ctest_failed = (test.find("failure") is not None or test.get("status") == "fail"
                        or (skipped is not None and not skip_message.startswith("SKIP_")))
        notes = os.path.join(case_folder, test.get("name") + ".json")
        if os.path.exists(notes):
            with open(notes, encoding="utf-8") as record:
                cases = json.load(record)["cases"]
            for case in cases:
                count.add(case["failed"], case["skipped"])
            if ctest_failed and not any(case["failed"] for case in cases):
                count.add(True, [])  # the module ended badly after its cases
        elif ctest_failed:
            count.add(True, [])
        elif skipped is not None:
            count.add(False, [_gtest_skip_reason(test.findtext("system-out"))])
        else:
            count.add(False, [])
    return count


def main(arguments):
    preset = "default"
    if arguments[:1] == ["--preset"] and len(arguments) > 1:
        preset, arguments = arguments[1], arguments[2:]
    elif arguments[:1] and arguments[0].startswith("--preset="):
        preset, arguments = arguments[0].split("=", 1)[1], arguments[1:]
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    work = tempfile.mkdtemp(prefix="korvidal-tests-")
    try:
        cases = os.path.join(work, "cases")
        os.mkdir(cases)
        junit = os.path.join(work, "ctest.xml")
        environment = dict(os.environ, KORVIDAL_CASE_RESULTS=cases)
        ctest = subprocess.Popen(["ctest", "--preset", preset, "--output-junit", junit, *arguments],
                                 cwd=source, env=environment, stdout=subprocess.PIPE)
        for line in ctest.stdout:
            text = line.decode(errors="replace").rstrip("\n")
            sys.stdout.write(result_line(text) + "\n")
            sys.stdout.flush()
        code = ctest.wait()
        if not os.path.exists(junit):
            return code or 1
        count = count_cases(junit, cases)
        print()
        print("\n".join(count.lines()))
        return code if code else (1 if count.failed else 0)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
