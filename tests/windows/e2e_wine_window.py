"""korvidal.exe in a console window of its own, as a double-click starts it.

`wine start` opens a console window for the program alone, as Explorer does;
under Xvfb that window gets its keys from xdotool (the window is focused,
then the key typed) and shows its rows through korvidal_console_rows.exe,
which attaches to the program's console and reads them. A window of its own
stays after "Done!" with one line more until a key; a console shared with
cmd.exe, and Wine's console on a Linux terminal, end at once.

Environment: KORVIDAL_WINDOWS_EXE, KORVIDAL_WINE_RUN (as for the other Wine
tests) and KORVIDAL_CONSOLE_ROWS (the row reader). Needs Xvfb and xdotool;
skipped, saying so, without them.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from tests.e2e import program_texts as texts
from tests.e2e.korvidal_run import make_folder, read_file, write_file
from tests.windows.e2e_wine_console import Pane, any_row, wrapped
from tests.windows.wine_prefix import PrivateWinePrefix, windows_program

DEADLINE = 60  # seconds to wait for a window state; normally reached in a few
HELD = 2  # seconds a held window must still be there, where an unheld one is gone in milliseconds

_screen = texts.OnScreen
CLOSE_WINDOW = "Press any key to close this window."
CONVERSION_ROWS = [_screen.TITLE, _screen.PROMPT_LINE, "", _screen.OPENING_DEFS, _screen.OPENING_NAMES,
                   _screen.CONVERTING, _screen.CLOSING_1, _screen.CLOSING_2]
CONVERTED = texts.HEADER + b"#define A 1\r\n"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Display:
    """A private Xvfb display, gone at the end."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                        "-nolisten", "tcp"], pass_fds=[write_end], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as answer:
            number = answer.readline().strip()
        if not number:
            self.close()
            raise unittest.SkipTest("Xvfb did not start")
        self.name = ":" + number.decode()

    def close(self):
        self.server.kill()
        self.server.wait(timeout=30)


class WineWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
        if missing:
            raise unittest.SkipTest("needs %s (Debian packages xvfb, xdotool)" % " and ".join(missing))
        cls.exe, cls.command = windows_program()
        cls.rows_reader = os.path.abspath(os.environ.get("KORVIDAL_CONSOLE_ROWS", ""))
        if not os.path.isfile(cls.rows_reader):
            raise unittest.SkipTest("KORVIDAL_CONSOLE_ROWS does not name the built korvidal_console_rows.exe")
        cls.display = Display()
        try:
            cls.prefix = PrivateWinePrefix(cls.command[0])
        except BaseException:
            cls.display.close()
            raise
        cls.environment = dict(cls.prefix.environment, DISPLAY=cls.display.name)
        # The prefix was made without a display; Wine's server and services
        # start again with this one.
        subprocess.run(["wineserver", "-k"], env=cls.environment, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=cls.environment, capture_output=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.prefix.remove()
        cls.display.close()

    def folder_with(self, files):
        folder = make_folder(self)
        for name, content in files.items():
            write_file(folder, name, content)
        return folder

    def start_window(self, folder, program):
        """`wine start /wait` in `folder` with the words `program`; the start
        ends when the program does, with its exit code."""
        output = tempfile.TemporaryFile()
        self.addCleanup(output.close)
        started = subprocess.Popen([self.command[0], "start", "/d", windows_path(folder), "/wait", *program],
                                   cwd=folder, env=self.environment, stdin=subprocess.PIPE, stdout=output,
                                   stderr=output, start_new_session=True)
        started.stdin.close()
        self.addCleanup(self.end_process, started)
        return started

    def end_process(self, process):
        if process.poll() is not None:
            return
        process.kill()
        process.wait(timeout=30)
        # A window left open by a failed case must not hold the next one.
        subprocess.run(["wineserver", "-k"], env=self.environment, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.environment, capture_output=True, timeout=60)

    def windows(self):
        # The console windows (Wine's conhost.exe draws them) that are shown.
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "conhost.exe"],
                               env=self.environment, capture_output=True, text=True, timeout=30)
        return found.stdout.split()

    def wait_for_window(self):
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline:
            found = self.windows()
            if found:
                return found[0]
            time.sleep(0.2)
        self.fail("no console window appeared")

    def type_into(self, window, keys):
        self.press(window, ["type", keys])

    def press(self, window, steps):
        """Focuses `window`, then runs the xdotool `steps` in one command
        (key, keydown, keyup, sleep), so that the times between them hold."""
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.environment, check=True, timeout=30)
        subprocess.run(["xdotool", *steps], env=self.environment, check=True, timeout=30)

    def rows(self):
        """The rows the program's console window shows, trailing blanks
        dropped; None while no korvidal.exe runs."""
        read = subprocess.run([self.command[0], self.rows_reader], env=self.environment, stdin=subprocess.PIPE,
                              capture_output=True, timeout=60, start_new_session=True)
        if read.returncode != 0:
            return None
        return [row.rstrip() for row in read.stdout.decode("utf-8").split("\n")]

    def wait_for_rows(self, condition, what, process=None):
        """The window's rows once they meet `condition`; fails when `process`
        (the program's start) ends first."""
        deadline = time.monotonic() + DEADLINE
        rows = None
        while time.monotonic() < deadline:
            rows = self.rows()
            if rows is not None and condition(rows):
                return rows
            if process is not None and process.poll() is not None:
                self.fail("the window closed before it showed %s" % what)
            time.sleep(0.3)
        self.fail("the window never showed %s:\n%s" % (what, "\n".join(rows or ["(no window)"])))

    def wait_for_end(self, process):
        try:
            return process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end: %s" % "\n".join(self.rows() or ["(no window)"]))

    # A key typed before a wait began does not end it (it is pending then):
    # the helpers below type a key again, after a pause that a key typed
    # once is long through, while the window has not moved on.
    RETYPE_AFTER = 1.5  # seconds

    def press_until(self, window, key, condition, what):
        """Types `key` until the window's rows meet `condition`."""
        deadline = time.monotonic() + DEADLINE
        rows = None
        while time.monotonic() < deadline:
            self.type_into(window, key)
            time.sleep(self.RETYPE_AFTER)
            rows = self.rows()
            if rows is not None and condition(rows):
                return rows
        self.fail("the window never showed %s:\n%s" % (what, "\n".join(rows or ["(no window)"])))

    def press_until_the_end(self, window, key, process):
        """Types `key` until the program ends; a window that shows the line
        that holds it meanwhile fails the test. Returns the exit code."""
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline:
            self.type_into(window, key)
            try:
                return process.wait(timeout=self.RETYPE_AFTER)
            except subprocess.TimeoutExpired:
                pass
            rows = self.rows()
            self.assertNotIn(CLOSE_WINDOW, rows or [], "the window held:\n%s" % "\n".join(rows or []))
        self.fail("the program did not end: %s" % "\n".join(self.rows() or ["(no window)"]))

    def started_at_the_prompt(self, files, program):
        folder = self.folder_with(files)
        started = self.start_window(folder, program)
        window = self.wait_for_window()
        self.wait_for_rows(lambda rows: rows[:2] == CONVERSION_ROWS[:2], "the prompt")
        return folder, started, window

    def test_own_window_stays_after_the_conversion_until_a_key(self):
        folder, started, window = self.started_at_the_prompt({"DEFS.CON": b"define A 1\r\n"}, ["/unix", self.exe])
        rows = self.press_until(window, " ", lambda rows: CLOSE_WINDOW in rows, "the line that holds the window")
        self.assertEqual(rows[:len(CONVERSION_ROWS) + 1], CONVERSION_ROWS + [CLOSE_WINDOW])
        self.assertEqual(read_file(folder, "NAMES.H"), CONVERTED, "NAMES.H is written out before the window waits")
        time.sleep(HELD)
        self.assertIsNone(started.poll(), "the window closed without a key")
        self.assertIn(window, self.windows())
        self.type_into(window, "q")
        self.assertEqual(self.wait_for_end(started), 0)
        self.assertNotIn(window, self.windows())

    # The prompt's key pressed twice, or held into auto-repeat (which starts
    # after 660 ms here): the second press or the repeats come when the line
    # that holds the window is up, or just before it.
    DOUBLE_PRESSES = [
        ("a second key 150 ms after the first", ["key", "space", "sleep", "0.15", "key", "space"]),
        ("a second key 400 ms after the first", ["key", "space", "sleep", "0.4", "key", "space"]),
        ("the key held for 1.2 s", ["keydown", "space", "sleep", "1.2", "keyup", "space"]),
    ]

    def test_own_window_holds_against_a_double_press_and_a_held_key(self):
        for what, steps in self.DOUBLE_PRESSES:
            with self.subTest(what):
                folder, started, window = self.started_at_the_prompt({"DEFS.CON": b"define A 1\r\n"},
                                                                     ["/unix", self.exe])
                try:
                    self.press(window, steps)
                    last_key = time.monotonic()
                    rows = self.wait_for_rows(lambda rows: CLOSE_WINDOW in rows, "the line that holds the window",
                                              started)
                    seen = time.monotonic()
                    self.assertEqual(rows[:len(CONVERSION_ROWS) + 1], CONVERSION_ROWS + [CLOSE_WINDOW])
                    # On a slow machine the line may come late: the closing
                    # key comes half a second after it was seen, at least.
                    time.sleep(max(0.0, last_key + 1.0 - time.monotonic(), seen + 0.5 - time.monotonic()))
                    self.assertIsNone(started.poll(), "the window closed at a key of the double press")
                    self.assertIn(window, self.windows())
                    # A key 1 s after the last one closes it.
                    self.press(window, ["key", "q"])
                    self.assertEqual(self.wait_for_end(started), 0)
                    self.assertNotIn(window, self.windows())
                    self.assertEqual(read_file(folder, "NAMES.H"), CONVERTED)
                finally:
                    self.end_process(started)

    def test_own_window_closes_at_once_after_x(self):
        folder, started, window = self.started_at_the_prompt({"DEFS.CON": b"define A 1\r\n"}, ["/unix", self.exe])
        self.assertEqual(self.press_until_the_end(window, "x", started), 0)
        self.assertIsNone(read_file(folder, "NAMES.H"))

    def test_own_window_closes_at_the_exit_prompts_key_after_an_error(self):
        folder, started, window = self.started_at_the_prompt({}, ["/unix", self.exe])
        self.press_until(window, " ", lambda rows: _screen.HIT_ANY_KEY in rows, "the exit prompt")
        # Keys typed during the exit prompt's short pause are thrown away;
        # the one that counts ends the program, with no second wait.
        self.assertEqual(self.press_until_the_end(window, " ", started), 53)
        self.assertIsNone(read_file(folder, "NAMES.H"))

    def test_own_window_holds_the_line_end_warning_after_an_error(self):
        # LF line ends run the lines together into one item (the line feeds
        # dropped) over 32766 bytes: 5 "Illegal function call". After the
        # exit prompt's key the warning comes, then the line that holds the
        # window, so that the warning can be read.
        defs = b"define A 1\n" * 4000
        folder, started, window = self.started_at_the_prompt({"DEFS.CON": defs}, ["/unix", self.exe])
        self.press_until(window, " ", lambda rows: _screen.HIT_ANY_KEY in rows, "the exit prompt")
        rows = self.press_until(window, " ", lambda rows: CLOSE_WINDOW in rows, "the line that holds the window")
        warning = wrapped(texts.BARE_LINE_FEED_WARNING_WINDOWS.decode("ascii"))
        self.assertEqual(rows[rows.index(_screen.HIT_ANY_KEY) + 1:rows.index(CLOSE_WINDOW) + 1],
                         [*warning, CLOSE_WINDOW])
        time.sleep(HELD)
        self.assertIsNone(started.poll(), "the window closed without a key")
        self.type_into(window, "q")
        self.assertEqual(self.wait_for_end(started), 5)

    def test_console_shared_with_cmd_ends_at_once(self):
        folder, started, window = self.started_at_the_prompt({"DEFS.CON": b"define A 1\r\n"},
                                                             ["cmd", "/c", windows_path(self.exe)])
        self.assertEqual(self.press_until_the_end(window, " ", started), 0)
        self.assertEqual(read_file(folder, "NAMES.H"), CONVERTED)

    def test_wine_on_a_linux_terminal_ends_at_once(self):
        # Wine's console on the terminal counts one process too, but keys
        # typed there never reach a wait after the end: there is none.
        folder = self.folder_with({"DEFS.CON": b"define A 1\r\n"})
        program = " ".join("'%s'" % part for part in self.command)
        pane = Pane(self, 80, 25, "cd '%s' && clear && %s; echo EXIT=$?; read line" % (folder, program),
                    self.environment)
        pane.wait_for(any_row(re.escape(_screen.PROMPT_LINE)), "the prompt")
        rows = pane.wait_for(any_row("EXIT=.*"), "the end of the run", keys=["Space"])
        self.assertIn("EXIT=0", [row.rstrip() for row in rows])
        self.assertNotIn(CLOSE_WINDOW, "\n".join(rows))
        self.assertEqual(read_file(folder, "NAMES.H"), CONVERTED)


if __name__ == "__main__":
    unittest.main()
