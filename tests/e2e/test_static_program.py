"""A statically linked program (the static-* presets) runs where no library is.

KORVIDAL_PROGRAM_FILE names the program file itself (KORVIDAL_BINARY may be
a script that starts it under the emulator). Natively it runs in a root
holding nothing but the program and DEFS.CON, entered with chroot (root
only); under an emulator (qemu-user) it runs in a folder holding nothing but
the program and DEFS.CON, the emulator given no folder of the target's
libraries. Either way it must convert the example to the very bytes.
"""

import os
import shutil
import subprocess
import unittest

from tests.e2e.korvidal_run import (
    PT_DYNAMIC, PT_INTERP, RUN_TIMEOUT, SOURCE_ROOT, KorvidalTestCase, Run, elf_segment_types, emulator,
    make_folder, names_h, read_file)

# What the conversion of examples/DEFS.CON writes.
EXAMPLE_NAMES = names_h(
    b"define SKY_BLUE       1", b"define SKY_NIGHT   2", b"define WATER        3",
    b"define LAVA           4", b"defined_but_copied 6", b"define QUOTED_NAME 7",
    b"define DOOR_SOUND 8", b"define SECOND_ON_LINE 9", b"define SWITCH_A 10")

def program_file():
    return os.path.abspath(os.environ["KORVIDAL_PROGRAM_FILE"])


class StaticProgramTest(KorvidalTestCase):

    def place_program(self, folder):
        """folder holding the program as korvidal and the example's DEFS.CON."""
        shutil.copy2(program_file(), os.path.join(folder, "korvidal"))
        shutil.copyfile(os.path.join(SOURCE_ROOT, "examples", "DEFS.CON"), os.path.join(folder, "DEFS.CON"))
        self.assertEqual(sorted(os.listdir(folder)), ["DEFS.CON", "korvidal"])

    def run_alone(self, command, folder, preexec_fn=None):
        # An empty environment: nothing points the program or the emulator
        # at libraries (no LD_LIBRARY_PATH, no QEMU_LD_PREFIX).
        completed = subprocess.run(
            command, cwd=folder, input=b"a", stdout=subprocess.PIPE, stderr=subprocess.PIPE, env={},
            start_new_session=True, preexec_fn=preexec_fn, timeout=RUN_TIMEOUT)
        return Run(completed.returncode, completed.stdout, completed.stderr)

    def test_the_program_asks_for_no_loader_and_no_library(self):
        types = elf_segment_types(program_file())
        self.assertNotIn(PT_INTERP, types, "the program names a dynamic loader")
        self.assertNotIn(PT_DYNAMIC, types, "the program has a dynamic section")

    def test_converts_the_example_with_no_library_there(self):
        folder = make_folder(self)
        self.place_program(folder)
        if emulator():
            run = self.run_alone([emulator(), os.path.join(folder, "korvidal")], folder)
        elif os.geteuid() != 0:
            self.skipTest("entering a root that holds only the program (chroot) needs root")
        else:
            def enter_root():
                os.chroot(folder)
                os.chdir("/")
            run = self.run_alone(["/korvidal"], folder, preexec_fn=enter_root)
        self.assertNormalEnd(run, EXAMPLE_NAMES, folder)
        self.assertEqual(sorted(os.listdir(folder)), ["DEFS.CON", "NAMES.H", "korvidal"])
        self.assertEqual(read_file(folder, "DEFS.CON"),
                         read_file(os.path.join(SOURCE_ROOT, "examples"), "DEFS.CON"))


if __name__ == "__main__":
    unittest.main()
