"""tools/check_format.sh with stand-ins for git and clang-format: it checks
the files git lists, and fails, naming git, when git is missing, cannot list
the files, or lists none."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check_format.sh"

# A clang-format that takes every file it is given as well laid out and
# notes their names.
CLANG_FORMAT = """#!/bin/sh
for argument in "$@"; do echo "$argument"; done >> "${0%/*}/checked"
"""


class CheckFormatTest(unittest.TestCase):
    def run_with_git(self, git):
        """Runs the script with PATH holding only the stand-in clang-format
        and, unless `git` is None, a git that is the shell script `git`;
        returns (exit code, standard output, standard error, files checked)."""
        bash = shutil.which("bash")
        if bash is None:
            self.skipTest("bash is not installed")
        with tempfile.TemporaryDirectory() as tools:
            programs = {"clang-format": CLANG_FORMAT}
            if git is not None:
                programs["git"] = "#!/bin/sh\n" + git
            for name, text in programs.items():
                path = os.path.join(tools, name)
                with open(path, "w") as f:
                    f.write(text)
                os.chmod(path, 0o755)
            done = subprocess.run([bash, str(SCRIPT)], capture_output=True, text=True, timeout=60,
                                  env={"PATH": tools})
            checked_file = os.path.join(tools, "checked")
            checked = []
            if os.path.exists(checked_file):
                with open(checked_file) as f:
                    checked = f.read().split()
        return done.returncode, done.stdout, done.stderr, checked

    def test_the_files_git_lists_are_checked(self):
        code, out, _, checked = self.run_with_git('printf "src/a.cc\\nsrc/b.h\\n"\n')
        self.assertEqual(code, 0)
        self.assertEqual(checked, ["--dry-run", "--Werror", "src/a.cc", "src/b.h"])
        self.assertEqual(out, "format: 2 files as .clang-format says\n")

    def test_without_a_listing_from_git_the_check_fails_naming_git(self):
        cases = (("git missing", None),
                 ("git fails", 'echo "fatal: not a git repository" >&2; exit 128\n'),
                 ("git lists no file", "exit 0\n"))
        for name, git in cases:
            with self.subTest(name):
                code, out, err, checked = self.run_with_git(git)
                self.assertNotEqual(code, 0)
                self.assertIn("git", err)
                self.assertEqual(checked, [], "clang-format was run")
                self.assertNotIn("format:", out)


if __name__ == "__main__":
    unittest.main()
