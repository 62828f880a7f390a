"""The web page as a user gets it, in Debian's chromium, for the browser tests.

The page under test is the download: the web build's package target makes
korvidal-VERSION-web.zip, which is unpacked into a temporary folder and
opened from there, from file:// or through a local HTTP server. The browser
is driven by tests/web/browser_driver.js (playwright-core, chromium headless)
over a pipe, one JSON request and answer a line.

Environment:
  KORVIDAL_WEB_BUILD      the web build's folder (build/web); its package
                          target is built before the first case
  KORVIDAL_WEB_CONFIGURE  when set, that folder is first configured from the
                          web preset (the default build's test does so, into
                          a folder of its own)
  KORVIDAL_WEB_PACKAGE    a korvidal-VERSION-web.zip to test as it is, in
                          place of building one
  KORVIDAL_POSIX_BINARY   the native program: NAMES.H must match its bytes
  KORVIDAL_MEMORY_SCREENS the in-memory host's screens, step by step
                          (tests/web/memory_screens.cc)
  KORVIDAL_CHROMIUM       the browser (chromium on PATH when unset)
"""

import base64
import functools
import glob
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DRIVER = os.path.join(HERE, "browser_driver.js")
PLAYWRIGHT = os.path.join(HERE, "node_modules", "playwright-core", "package.json")

NEEDS_EMSCRIPTEN = "needs emscripten (apt-get install emscripten)"
NEEDS_NODE = "needs node (apt-get install nodejs)"
NEEDS_CHROMIUM = "needs chromium (apt-get install chromium)"
NEEDS_PLAYWRIGHT = "needs playwright-core: npm ci --prefix tests/web"
NEEDS_NATIVE = "needs the native build's program and korvidal_memory_screens (configure with -DKORVIDAL_POSIX_BINARY=PATH)"

BUILD_TIMEOUT = 900  # seconds: a first build of the web preset takes a minute or two
ANSWER_TIMEOUT = 120  # seconds for one request of the driver; a step takes well under one

# The keys of the cases, as the page gets them from playwright and as the
# in-memory host's keyboard gets them ("CHARACTER,SCAN"): a key that
# converts, the quit key, and Shift alone, which makes no entry.
KEYS = {"a": "97,30", "x": "120,45", "Shift": "0,0"}


def chromium():
    return os.environ.get("KORVIDAL_CHROMIUM") or shutil.which("chromium")


def missing():
    """Why the browser tests cannot run here, or None."""
    if os.environ.get("KORVIDAL_WEB_CONFIGURE") and not os.environ.get("KORVIDAL_WEB_PACKAGE") and not (shutil.which("em++") and shutil.which("emcmake")):
        return NEEDS_EMSCRIPTEN
    if not shutil.which("node"):
        return NEEDS_NODE
    if not chromium():
        return NEEDS_CHROMIUM
    if not os.path.exists(PLAYWRIGHT):
        return NEEDS_PLAYWRIGHT
    for name in ("KORVIDAL_POSIX_BINARY", "KORVIDAL_MEMORY_SCREENS"):
        if not os.path.exists(os.environ.get(name) or ""):
            return NEEDS_NATIVE
    return None


def _build_package(build):
    if os.environ.get("KORVIDAL_WEB_CONFIGURE"):
        subprocess.run(["cmake", "--preset", "web", "-B", build,
                        "-DKORVIDAL_POSIX_BINARY=" + os.environ["KORVIDAL_POSIX_BINARY"]],
                       cwd=SOURCE_ROOT, check=True, timeout=BUILD_TIMEOUT)
    subprocess.run(["cmake", "--build", build, "--target", "package"], cwd=SOURCE_ROOT, check=True,
                   timeout=BUILD_TIMEOUT)
    packages = glob.glob(os.path.join(build, "korvidal-*-web.zip"))
    if len(packages) != 1:
        raise AssertionError("expected one korvidal-VERSION-web.zip in %s, found %r" % (build, packages))
    return packages[0]


class UnpackedPage:
    """The download unpacked in a temporary folder: root holds the one top
    folder, folder, which holds index.html."""

    def __init__(self):
        self.package = os.environ.get("KORVIDAL_WEB_PACKAGE")
        if not self.package:
            build = os.environ.get("KORVIDAL_WEB_BUILD") or os.path.join(SOURCE_ROOT, "build", "web")
            self.package = _build_package(os.path.abspath(build))
        self.root = tempfile.mkdtemp(prefix="korvidal-web-")
        with zipfile.ZipFile(self.package) as package:
            package.extractall(self.root)
        tops = os.listdir(self.root)
        if len(tops) != 1:
            raise AssertionError("the package holds %r at its top, not one folder" % tops)
        self.name = tops[0]
        self.folder = os.path.join(self.root, self.name)
        self.url = "file://" + os.path.join(self.folder, "index.html")

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


_unpacked = []  # the unpacked download, or the error that building it gave


def page(test):
    """The unpacked download; skips the case, saying why, where the browser
    tests cannot run. Built once a test process: a build that failed fails
    every case with its error."""
    reason = missing()
    if reason:
        raise unittest.SkipTest(reason)
    if not _unpacked:
        try:
            _unpacked.append(UnpackedPage())
        except (subprocess.SubprocessError, OSError, AssertionError) as error:
            _unpacked.append(AssertionError("the web page could not be built and unpacked: %s" % error))
    if isinstance(_unpacked[0], Exception):
        raise _unpacked[0]
    return _unpacked[0]


def remove_page():
    if _unpacked and isinstance(_unpacked[0], UnpackedPage):
        _unpacked[0].remove()
    _unpacked.clear()


class Browser:
    """Chromium headless under the node driver; one per test class."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["node", DRIVER, chromium()], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=HERE,
            env=dict(os.environ, NODE_PATH=os.path.join(HERE, "node_modules")))
        self._answers = self.process.stdout

    def request(self, op, **fields):
        """The driver's answer to one request; a "timeout" field (ms) also
        lengthens the wait for the answer."""
        self.process.stdin.write((json.dumps(dict(fields, op=op)) + "\n").encode())
        self.process.stdin.flush()
        line = _read_line(self._answers, ANSWER_TIMEOUT + fields.get("timeout", 0) / 1000)
        if not line:
            raise AssertionError("the browser driver ended (exit code %s)" % self.process.poll())
        answer = json.loads(line)
        if not answer.pop("ok"):
            raise AssertionError("the browser driver failed at %s: %s" % (op, answer["error"]))
        return answer

    def open(self, url, **fields):
        return self.request("open", url=url, **fields)

    def choose(self, name, data):
        return Shown(self.request("choose", name=name, data=base64.b64encode(data).decode()))

    def press(self, key):
        return Shown(self.request("press", key=key))

    def click(self, selector):
        return Shown(self.request("click", selector=selector))

    def look(self):
        return Shown(self.request("look"))

    def folder_write(self, name, data):
        self.request("folder_write", name=name, data=base64.b64encode(data).decode())

    def folder_files(self):
        return {name: base64.b64decode(data) for name, data in self.request("folder_files")["files"].items()}

    def quit(self):
        """Closes the browser and waits for the driver to end. A driver that
        does not end at the end of its input is sent SIGTERM, on which
        playwright closes the browser's processes (they are a process group
        of their own, which a SIGKILL of the driver would leave behind), and
        only then SIGKILL."""
        try:
            self.process.stdin.close()
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        finally:
            self.process.stdout.close()


def _read_line(stream, timeout):
    """One line of stream, waiting at most timeout seconds for it."""
    found = []
    reader = threading.Thread(target=lambda: found.append(stream.readline()), daemon=True)
    reader.start()
    reader.join(timeout)
    if reader.is_alive():
        raise AssertionError("no answer from the browser driver within %d s" % timeout)
    return found[0]


class Shown:
    """What the page shows after a step."""

    def __init__(self, answer):
        self.screen = answer["screen"]
        self.state = answer["state"]
        self.exit_code = None if answer["exit_code"] is None else int(answer["exit_code"])
        self.focused = answer["focused"]
        self.notice = answer["notice"]
        self.log = answer["log"]
        self.names = None if answer["names"] is None else base64.b64decode(answer["names"])
        self.names_digest = answer["names_digest"]
        self.names_download = answer["names_download"]
        self.buttons = answer["buttons"]
        self.requests = answer["requests"]


def memory_screens(folder, runs):
    """The in-memory host's screens for runs, a list of (key, DEFS.CON bytes)
    on one screen: for each run, its screens (at each wait and at its end)
    and its exit code."""
    arguments = []
    for number, (key, defs) in enumerate(runs):
        path = os.path.join(folder, "run-%d.con" % number)
        with open(path, "wb") as f:
            f.write(defs)
        arguments += [KEYS[key], path]
    completed = subprocess.run([os.environ["KORVIDAL_MEMORY_SCREENS"], *arguments], stdout=subprocess.PIPE,
                               check=True, timeout=60)
    found = [json.loads(line) for line in completed.stdout.decode("ascii").splitlines()]
    return [([screen.encode("latin-1").decode("cp437") for screen in run["screens"]], run["exit_code"])
            for run in found]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class LocalServer:
    """A static HTTP server on 127.0.0.1 at a free port, serving folder."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()
