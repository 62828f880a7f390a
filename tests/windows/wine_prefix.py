"""A private, quiet Wine prefix for the runs of one test module.

The prefix lives in a temporary folder, is made once (the slow part) and is
removed with its Wine server at the end.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

IN_TREE_WRAPPER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                               "cmake", "wine-run.sh")


def windows_program():
    """The korvidal.exe under test and the command that runs it, or SkipTest."""
    # Every run changes folder: the paths are made absolute first.
    exe = os.path.abspath(os.environ.get("KORVIDAL_WINDOWS_EXE", ""))
    if not os.path.isfile(exe):
        raise unittest.SkipTest("KORVIDAL_WINDOWS_EXE does not name a built korvidal.exe")
    if not shutil.which("wine"):
        raise unittest.SkipTest("Wine is not installed")
    # The wrapper, never plain wine: it starts Wine without address-space
    # randomization, which otherwise makes a start fail now and then (see
    # cmake/wine-run.sh).
    wrapper = os.environ.get("KORVIDAL_WINE_RUN") or IN_TREE_WRAPPER
    wrapper = os.path.abspath(wrapper) if os.sep in wrapper else wrapper
    return exe, [wrapper, exe]


class PrivateWinePrefix:
    def __init__(self, wrapper):
        self.parent = tempfile.mkdtemp(prefix="korvidal-wine-")
        self.environment = dict(os.environ, WINEDEBUG="-all", WINEPREFIX=os.path.join(self.parent, "prefix"))
        self.environment.pop("NO87", None)
        boot = subprocess.run([wrapper, "cmd", "/c", "exit"], env=self.environment, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=600, start_new_session=True)
        if boot.returncode != 0:
            self.remove()
            raise unittest.SkipTest("Wine cannot run console programs here: "
                                    + boot.stderr.decode(errors="replace"))

    def remove(self):
        subprocess.run(["wineserver", "-k"], env=self.environment, capture_output=True, timeout=60)
        shutil.rmtree(self.parent, ignore_errors=True)
