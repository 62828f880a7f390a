"""tests/run_tests.py and tests/run_module.py: a module's cases noted as
passed, failed or skipped (subtests count for their case), ctest's result
lines in 100 columns, and the closing count with each skip reason once,
with a stand-in ctest that fails."""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = SOURCE / "tests" / "run_tests.py"

# A module of cases of every outcome.
FIXTURE = '''
import unittest

class Cases(unittest.TestCase):
    def test_passes(self):
        pass

    def test_fails(self):
        self.fail("no")

    def test_raises(self):
        raise OSError("broken")

    def test_skips(self):
        self.skipTest("needs root")

    def test_skips_in_two_subtests(self):
        for n in range(3):
            with self.subTest(n):
                if n:
                    self.skipTest("needs root")

    def test_fails_in_a_subtest_after_a_skip(self):
        for n in range(2):
            with self.subTest(n):
                if n:
                    self.fail("no")
                self.skipTest("needs tmux")
'''

# A module whose first case hangs, with a clean-up that notes that it ran,
# and whose second case would pass.
HANGING = '''
import os
import pathlib
import time
import unittest

class Cases(unittest.TestCase):
    def test_a_hangs(self):
        self.addCleanup(pathlib.Path(os.environ["CLEANED_UP"]).write_text, "yes")
        time.sleep(600)

    def test_b_would_pass(self):
        pass
'''

# A ctest that shows two result lines, notes for one Python module and a
# JUnit report as ctest writes it, with a failed test, a skipped one, one
# that could not run and one left out, and fails as ctest does.
CTEST = '''#!%s
import json, os, sys
junit = sys.argv[sys.argv.index("--output-junit") + 1]
notes = os.environ["KORVIDAL_CASE_RESULTS"]
print("  1/3 Test  #1: e2e.test_a ..........................................................................   Passed    0.50 sec")
print("  2/3 Test  #2: Group/SomeTest.ACaseWhoseNameIsLongerThanAnyLineShouldBe/WithAParameterNamedAtLength ...***Failed    0.01 sec")
print("other output  " + "x" * 120)
with open(os.path.join(notes, "e2e.test_a.json"), "w") as f:
    json.dump({"module": "tests.e2e.test_a", "cases": [
        {"id": "a", "failed": False, "skipped": []},
        {"id": "b", "failed": False, "skipped": ["needs root to mount a tmpfs"]}]}, f)
with open(junit, "w") as f:
    f.write("""<?xml version="1.0"?><testsuite>
<testcase name="e2e.test_a" status="run"/>
<testcase name="Group/SomeTest.Long" status="fail"><failure message="Failed"/></testcase>
<testcase name="Win.Console" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
<system-out>x.cc:4: Skipped\nno console to run on\n[  SKIPPED ] Win.Console</system-out></testcase>
<testcase name="no.program" status="notrun"><skipped message="Unable to find executable"/></testcase>
<testcase name="left.out" status="disabled"><system-out>Disabled</system-out></testcase>
</testsuite>""")
sys.exit(8)
''' % sys.executable


class RunModuleTest(unittest.TestCase):
    def test_each_case_is_noted_once_with_its_skip_reasons(self):
        with tempfile.TemporaryDirectory() as folder:
            pathlib.Path(folder, "fixture_cases.py").write_text(FIXTURE)
            environment = dict(os.environ, PYTHONPATH=os.pathsep.join([folder, str(SOURCE)]),
                               PYTHONDONTWRITEBYTECODE="1", KORVIDAL_CASE_RESULTS=folder,
                               KORVIDAL_CASE_NAME="e2e.fixture")
            run = subprocess.run([sys.executable, "-m", "tests.run_module", "fixture_cases"], cwd=SOURCE,
                                 env=environment, capture_output=True, text=True, timeout=60)
            with open(os.path.join(folder, "e2e.fixture.json")) as record:
                notes = json.load(record)
        self.assertEqual(run.returncode, 1)
        self.assertIn("test_skips (fixture_cases.Cases.test_skips) ... skipped 'needs root'", run.stderr)
        outcomes = {case["id"].rsplit(".", 1)[1]: (case["failed"], case["skipped"]) for case in notes["cases"]}
        self.assertEqual(outcomes, {
            "test_passes": (False, []),
            "test_fails": (True, []),
            "test_raises": (True, []),
            "test_skips": (False, ["needs root"]),
            "test_skips_in_two_subtests": (False, ["needs root"]),
            "test_fails_in_a_subtest_after_a_skip": (True, ["needs tmux"]),
        })


    def test_a_case_still_running_at_the_time_limit_fails_its_clean_ups_run_and_no_case_follows(self):
        with tempfile.TemporaryDirectory() as folder:
            pathlib.Path(folder, "fixture_hanging.py").write_text(HANGING)
            cleaned_up = pathlib.Path(folder, "cleaned-up")
            environment = dict(os.environ, PYTHONPATH=os.pathsep.join([folder, str(SOURCE)]),
                               PYTHONDONTWRITEBYTECODE="1", KORVIDAL_CASE_RESULTS=folder,
                               KORVIDAL_CASE_NAME="e2e.hanging", KORVIDAL_TIME_LIMIT="1",
                               CLEANED_UP=str(cleaned_up))
            run = subprocess.run([sys.executable, "-m", "tests.run_module", "fixture_hanging"], cwd=SOURCE,
                                 env=environment, capture_output=True, text=True, timeout=30)
            with open(os.path.join(folder, "e2e.hanging.json")) as record:
                notes = json.load(record)
            self.assertEqual(cleaned_up.read_text(), "yes")
        self.assertEqual(run.returncode, 1)
        self.assertIn("ERROR: test_a_hangs", run.stderr)
        self.assertIn("TimeLimitReached: the module's time limit of 1 s ran out in this case", run.stderr)
        self.assertNotIn("test_b_would_pass", run.stderr)
        outcomes = {case["id"].rsplit(".", 1)[1]: case["failed"] for case in notes["cases"]}
        self.assertEqual(outcomes, {"test_a_hangs": True})


class RunTestsTest(unittest.TestCase):
    def test_a_failing_run_shows_short_result_lines_and_ends_with_the_count(self):
        with tempfile.TemporaryDirectory() as tools:
            ctest = pathlib.Path(tools, "ctest")
            ctest.write_text(CTEST)
            ctest.chmod(0o755)
            environment = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""))
            run = subprocess.run([sys.executable, str(SCRIPT), "-L", "e2e"], env=environment,
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 8)
        lines = run.stdout.splitlines()
        self.assertEqual(lines[0], "1/3 Passed       0.50 s  e2e.test_a")
        self.assertEqual(len(lines[1]), 100)
        self.assertRegex(lines[1], r"^2/3 Failed       0\.01 s  Group/SomeTest\.ACase.*\.\.\..*NamedAtLength$")
        self.assertEqual(lines[2], "other output  " + "x" * 120)
        self.assertEqual(lines[3:], [
            "",
            "tests: 1 passed, 2 failed, 3 skipped",
            "    1 skipped: disabled in its CMake rules (DISABLED)",
            "    1 skipped: needs root to mount a tmpfs",
            "    1 skipped: no console to run on",
        ])

    def test_long_reasons_wrap_under_their_start(self):
        sys.path.insert(0, str(SOURCE))
        try:
            from tests.run_tests import Count
        finally:
            sys.path.remove(str(SOURCE))
        count = Count()
        reason = "an emulator that hides the session of the terminal " * 3
        for _ in range(2):
            count.add(False, [reason.strip()])
        count.add(False, [])
        shown = count.lines()
        self.assertEqual(shown, [
            "tests: 1 passed, 0 failed, 2 skipped",
            "    2 skipped: an emulator that hides the session of the terminal an emulator that hides the session",
            "               of the terminal an emulator that hides the session of the terminal",
        ])
        self.assertTrue(all(len(line) <= 100 for line in shown))


if __name__ == "__main__":
    unittest.main()
