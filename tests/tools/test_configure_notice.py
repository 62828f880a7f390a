"""The line configuring prints when the tests cannot be built: it names the
missing packages in the command that the one configuring types, without
sudo for root and with it for anyone else. Python 3 is hidden from the
configure run (CMAKE_DISABLE_FIND_PACKAGE_Python3), so that it is the
missing one."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
NOBODY = 65534
CONFIGURE_TIMEOUT = 300
NOTICE = "korvidal: the tests are not built (Python 3 missing); install them with: "


def searchable_by(uid, path):
    """Whether every folder from path up to / may be searched by uid (as
    its owner or as any user)."""
    path = os.path.abspath(path)
    while True:
        mode = os.stat(path)
        if not (mode.st_mode & 0o001 or (mode.st_uid == uid and mode.st_mode & 0o100)):
            return False
        parent = os.path.dirname(path)
        if parent == path:
            return True
        path = parent


class ConfigureNoticeTest(unittest.TestCase):
    def source_for(self, uid):
        """The source tree as uid can read it: this one, or where it lies in a
        folder uid cannot enter (a clone in root's home), a copy of it in a
        temporary folder, without build folders and node modules."""
        if searchable_by(uid, SOURCE):
            return SOURCE
        copy = tempfile.mkdtemp(prefix="korvidal-source-")
        self.addCleanup(shutil.rmtree, copy, ignore_errors=True)
        os.chmod(copy, 0o755)
        source = pathlib.Path(copy, "source")
        shutil.copytree(SOURCE, source, ignore=shutil.ignore_patterns("build", "node_modules", ".git"))
        return source

    def configure(self, uid):
        """The notice lines of configuring the project as uid in a fresh
        build folder that uid owns."""
        folder = tempfile.mkdtemp(prefix="korvidal-configure-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        os.chmod(folder, 0o755)
        ids = {}
        source = SOURCE
        if uid != os.geteuid():
            source = self.source_for(uid)
            if not searchable_by(uid, folder) or not searchable_by(uid, source):
                self.skipTest("uid %d cannot reach the temporary folder %s" % (uid, folder))
            os.chown(folder, uid, uid)
            ids = {"user": uid, "group": uid, "extra_groups": []}
        environment = dict(os.environ, HOME=folder)
        completed = subprocess.run(
            ["cmake", "-S", str(source), "-B", os.path.join(folder, "build"), "-G", "Ninja",
             "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON"],
            cwd=folder, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            timeout=CONFIGURE_TIMEOUT, start_new_session=True, **ids)
        output = completed.stdout.decode("utf-8", "replace")
        self.assertEqual(completed.returncode, 0, output)
        return [line for line in output.splitlines() if line.startswith("korvidal: ")]

    def test_the_install_command_is_the_one_the_user_types(self):
        for who, uid, command in (("root", 0, "apt-get install python3"),
                                  ("another user", NOBODY, "sudo apt-get install python3")):
            with self.subTest(who):
                if os.geteuid() != 0 and uid != os.geteuid():
                    if uid == 0:
                        self.skipTest("configuring as root needs root")
                    uid = os.geteuid()  # not root: this user is another user
                self.assertEqual(self.configure(uid), [NOTICE + command])


if __name__ == "__main__":
    unittest.main()
