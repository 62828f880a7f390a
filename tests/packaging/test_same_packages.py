"""The packages are the same bytes wherever and whenever they are built.

One preset of each kind of package (the Debian package of the default
build, the .tar.gz of static-x86_64, the zip of windows) is built twice, as
`tools/make_downloads.sh` builds it (its tests left out, SOURCE_DATE_EPOCH
set), from two copies of the source in two temporary folders, one of them
with a space in its path, at two different times. The two packages must be
the same bytes; when they are not, the members that differ are named. A
preset whose toolchain is missing here is skipped, saying which.
"""

import glob
import hashlib
import io
import os
import shutil
import subprocess
import tarfile
import tempfile
import unittest
import zipfile

from tests.e2e.program_texts import SOURCE_ROOT

BUILD_TIMEOUT = 600
# A time of its own, not the last commit's: the packages take every time
# from it, whatever the files' times in the copies are.
SOURCE_DATE_EPOCH = "1700000000"


def debian_architecture():
    try:
        return subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None


# (preset, the package it makes, the commands and files its build needs)
PRESETS = [
    ("default", "korvidal_*_%s.deb" % debian_architecture(), ["dpkg-shlibdeps", "dpkg-deb", "file"], []),
    ("static-x86_64", "korvidal-*-linux-x86_64.tar.gz", ["x86_64-linux-gnu-g++"],
     ["/usr/lib/x86_64-linux-gnu/libc.a"]),
    ("windows", "korvidal-*-win64.zip", ["x86_64-w64-mingw32-g++-posix", "x86_64-w64-mingw32-windres"], []),
]


def source_files():
    """The source's files, as git lists them (tracked or new, not ignored),
    or None when the source is no git checkout."""
    try:
        listed = subprocess.run(["git", "-C", SOURCE_ROOT, "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return [name for name in listed.decode().split("\0") if name and os.path.isfile(os.path.join(SOURCE_ROOT, name))]


def copy_source(files, folder, keep_times):
    """Copies the files into FOLDER, with their times or else the time of
    the copy."""
    for name in files:
        target = os.path.join(folder, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        (shutil.copy2 if keep_times else shutil.copy)(os.path.join(SOURCE_ROOT, name), target)


def tar_members(data, prefix):
    members = {}
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:*") as tar:
        for info in tar:
            content = tar.extractfile(info).read() if info.isfile() else b""
            members[prefix + info.name] = (info.mode, info.uid, info.gid, info.uname, info.gname, info.mtime,
                                           hashlib.sha256(content).hexdigest())
    return members


def ar_members(data):
    """The members of a Debian package (an ar archive), the tar archives
    among them opened in turn."""
    members = {}
    at = 8  # after "!<arch>\n"
    while at < len(data):
        header = data[at:at + 60]
        name = header[:16].decode().strip().rstrip("/")
        size = int(header[48:58])
        content = data[at + 60:at + 60 + size]
        members[name] = (header[16:48], hashlib.sha256(content).hexdigest())
        if ".tar" in name:
            members.update(tar_members(content, name + ":"))
        at += 60 + size + size % 2
    return members


def zip_members(data):
    members = {}
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        for info in archive.infolist():
            members[info.filename] = (info.date_time, info.external_attr, info.create_system, info.extra,
                                      info.compress_type, hashlib.sha256(archive.read(info)).hexdigest())
    return members


def members_of(path):
    with open(path, "rb") as package:
        data = package.read()
    if path.endswith(".deb"):
        return ar_members(data)
    if path.endswith(".zip"):
        return zip_members(data)
    return tar_members(data, "")


def differing_members(first, second):
    """The names of the members in which two packages differ (in content,
    time, mode or owner, or present in one only)."""
    one, other = members_of(first), members_of(second)
    return sorted(name for name in set(one) | set(other) if one.get(name) != other.get(name))


class SamePackagesTestCase(unittest.TestCase):
    def setUp(self):
        self.files = source_files()
        if self.files is None:
            self.skipTest("the source is no git checkout: git lists no files to copy")
        self.folder = tempfile.mkdtemp(prefix="korvidal-packages-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        # Two copies: the second one's path is longer and has spaces in it,
        # and its files bear the time of the copy, not the source's times.
        self.copies = [os.path.join(self.folder, "first"), os.path.join(self.folder, "second copy", "of the source")]
        for copy, keep_times in zip(self.copies, (True, False)):
            copy_source(self.files, copy, keep_times)

    def build_package(self, copy, preset, pattern):
        folder = os.path.join(copy, "build", "packages", preset)
        environment = dict(os.environ, SOURCE_DATE_EPOCH=SOURCE_DATE_EPOCH)
        for command in (["cmake", "--preset", preset, "-B", folder, "-DKORVIDAL_BUILD_TESTS=OFF"],
                        ["cmake", "--build", folder, "--target", "package"]):
            run = subprocess.run(command, cwd=copy, env=environment, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=BUILD_TIMEOUT)
            if run.returncode != 0:
                self.fail("%s failed (exit code %d):\n%s" % (" ".join(command), run.returncode,
                                                             run.stdout.decode(errors="replace")[-3000:]))
        made = glob.glob(os.path.join(folder, pattern))
        self.assertEqual(len(made), 1, "%s made %s, not one %s" % (preset, made, pattern))
        return made[0]

    def test_two_builds_in_two_folders_give_the_same_package(self):
        for preset, pattern, commands, files in PRESETS:
            with self.subTest(preset=preset):
                missing = [name for name in commands if shutil.which(name) is None]
                missing += [name for name in files if not os.path.exists(name)]
                if missing:
                    self.skipTest("the %s package cannot be built here: %s missing" % (preset, ", ".join(missing)))
                first, second = (self.build_package(copy, preset, pattern) for copy in self.copies)
                self.assertEqual(os.path.basename(first), os.path.basename(second))
                with open(first, "rb") as one, open(second, "rb") as other:
                    same = one.read() == other.read()
                if not same:
                    self.fail("%s: %s differs between the two builds, in: %s"
                              % (preset, os.path.basename(first), ", ".join(differing_members(first, second))
                                 or "the archive's own bytes (every member the same)"))


if __name__ == "__main__":
    unittest.main()
