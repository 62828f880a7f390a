"""The build rules of docs/builds.md, run as a user runs them: the Makefile
rule with make, and the whole CMake project with CMake and the generator
it finds, in a temporary folder with korvidal on the PATH.

The rules are taken from the page itself, so that what it shows is what is
tried. Touching DEFS.CON must regenerate NAMES.H, a second build must do
nothing, and a failed conversion must not leave a NAMES.H the next build
takes as made. KORVIDAL_BINARY names the program under test.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from tests.e2e.korvidal_run import binary, names_h, program_environment, read_file, write_file
from tests.e2e.program_texts import BATCH_COMPLETED, SOURCE_ROOT

BUILDS_PAGE = os.path.join(SOURCE_ROOT, "docs", "builds.md")
BUILD_TIMEOUT = 120


def page_block(language):
    """The first fenced block of that language on the builds page."""
    with open(BUILDS_PAGE, encoding="utf-8") as page:
        match = re.search(r"^```%s\n(.*?)^```$" % re.escape(language), page.read(), re.M | re.S)
    if match is None:
        raise AssertionError("docs/builds.md has no ```%s block" % language)
    return match.group(1)


class BuildRuleTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="korvidal-build-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        tools = os.path.join(self.folder, "bin")
        os.mkdir(tools)
        os.symlink(binary(), os.path.join(tools, "korvidal"))
        self.environment = program_environment()
        self.environment["PATH"] = tools + os.pathsep + self.environment["PATH"]
        self.game = os.path.join(self.folder, "game")
        os.mkdir(self.game)

    def run_tool(self, command, cwd=None):
        return subprocess.run(command, cwd=cwd or self.game, env=self.environment, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, start_new_session=True, timeout=BUILD_TIMEOUT)

    def write_definitions(self, data, newer_than_names):
        """Writes DEFS.CON; when asked, as if touched a few seconds after
        NAMES.H was made: NAMES.H is dated back ten seconds and DEFS.CON
        five, so that no file-time granularity can hide the change and no
        time lies in the future."""
        path = write_file(self.game, "DEFS.CON", data)
        names = os.path.join(self.game, "NAMES.H")
        if newer_than_names and os.path.exists(names):
            now = time.time_ns()
            os.utime(names, ns=(now - 10_000_000_000,) * 2)
            os.utime(path, ns=(now - 5_000_000_000,) * 2)

    def names_time(self):
        return os.stat(os.path.join(self.game, "NAMES.H")).st_mtime_ns

    def check_regenerates_only_when_touched(self, build):
        """build() runs the build and returns its completed process."""
        self.write_definitions(b"define A 1\r\n", newer_than_names=False)
        first = build()
        self.assertEqual(first.returncode, 0, first.stdout)
        self.assertIn(BATCH_COMPLETED.split(b"\r\n")[0], first.stdout)
        self.assertEqual(read_file(self.game, "NAMES.H"), names_h(b"define A 1"))

        made = self.names_time()
        again = build()
        self.assertEqual(again.returncode, 0, again.stdout)
        self.assertNotIn(b"Converting...", again.stdout, "the second build converted again")
        self.assertEqual(self.names_time(), made)

        self.write_definitions(b"define A 1\r\ndefine B 2\r\n", newer_than_names=True)
        touched = build()
        self.assertEqual(touched.returncode, 0, touched.stdout)
        self.assertIn(b"Converting...", touched.stdout)
        self.assertEqual(read_file(self.game, "NAMES.H"), names_h(b"define A 1", b"define B 2"))

        made = self.names_time()
        self.assertNotIn(b"Converting...", build().stdout)
        self.assertEqual(self.names_time(), made)


class MakefileRuleTest(BuildRuleTestCase):
    def setUp(self):
        if shutil.which("make") is None:
            self.skipTest("make is not installed (Debian package make)")
        super().setUp()
        write_file(self.game, "Makefile", page_block("make").encode())

    def make(self):
        return self.run_tool(["make"])

    def test_touching_defs_con_regenerates_names_h_and_a_second_make_does_nothing(self):
        self.check_regenerates_only_when_touched(self.make)
        self.assertEqual(self.run_tool(["make", "-q"]).returncode, 0, "make -q: NAMES.H not up to date")

    def test_a_failed_conversion_leaves_no_names_h_and_the_next_make_tries_again(self):
        self.write_definitions(b"define A 1\r\n", newer_than_names=False)
        self.assertEqual(self.make().returncode, 0)
        self.write_definitions(b"", newer_than_names=True)  # 62: Input past end of file
        for attempt in ("first", "second"):
            with self.subTest(attempt):
                failed = self.make()
                self.assertNotEqual(failed.returncode, 0, failed.stdout)
                self.assertIn(b"Input past end of file", failed.stdout)
                self.assertIsNone(read_file(self.game, "NAMES.H"))


class CMakeCustomCommandTest(BuildRuleTestCase):
    def setUp(self):
        if shutil.which("cmake") is None:
            self.skipTest("cmake is not installed")
        super().setUp()
        write_file(self.game, "CMakeLists.txt", page_block("cmake").encode())
        self.build_folder = os.path.join(self.folder, "build")
        configured = self.run_tool(["cmake", "-S", self.game, "-B", self.build_folder], cwd=self.folder)
        self.assertEqual(configured.returncode, 0, configured.stdout)

    def build(self):
        return self.run_tool(["cmake", "--build", self.build_folder], cwd=self.folder)

    def test_touching_defs_con_regenerates_names_h_and_a_second_build_does_nothing(self):
        self.check_regenerates_only_when_touched(self.build)


if __name__ == "__main__":
    unittest.main()
