"""korvidal.exe on a console: Wine's console inside a tmux pane.

Wine shows a Windows console on the terminal it runs in, so the screen the
program writes through the console calls (cells in the window, the block
scroll, the hidden cursor) and the keys it reads as console input records
can be seen and typed through tmux. Wine's console starts with its cursor at
the top left, so each run starts on a cleared pane.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import uuid

from tests.e2e import program_texts as texts
from tests.e2e.korvidal_run import read_file
from tests.windows.wine_prefix import PrivateWinePrefix, windows_program

DEADLINE = 60  # seconds to wait for a screen state; normally reached in about one

HEADER = texts.HEADER

# The program's lines as the console shows them.
_screen = texts.OnScreen
TITLE, PROMPT_LINE, HIT_ANY_KEY = _screen.TITLE, _screen.PROMPT_LINE, _screen.HIT_ANY_KEY
OPENING_DEFS, OPENING_NAMES, CONVERTING = _screen.OPENING_DEFS, _screen.OPENING_NAMES, _screen.CONVERTING
CLOSING_1, CLOSING_2, REPORT_MIDDLE = _screen.CLOSING_1, _screen.CLOSING_2, _screen.REPORT_MIDDLE
KEY_AWAITED = _screen.KEY_AWAITED


class Pane:
    """A detached tmux session of a chosen size running one command, on a tmux
    server of its own (no race with a server that is shutting down); the
    pane outlives its command, and the server and its socket go at the end
    of the test."""

    def __init__(self, test, width, height, command, environment):
        self.test = test
        self.name = "korvidal-" + uuid.uuid4().hex[:8]
        # The pane stays, showing what was written, once its command has
        # ended. A command that must outlive the program, so that the cursor
        # it left can be seen, waits with "read" on the terminal: the end of
        # the terminal ends that wait, even with the hang-up signal ignored,
        # where a sleep would outlive the test.
        config_folder = tempfile.mkdtemp(prefix="korvidal-tmux-")
        test.addCleanup(shutil.rmtree, config_folder, ignore_errors=True)
        config = os.path.join(config_folder, "tmux.conf")
        with open(config, "w") as f:
            f.write('set-option -g remain-on-exit on\nset-option -g remain-on-exit-format ""\n')
        # The server's socket lives in that folder too, and goes with it.
        self.tmux = ["tmux", "-S", os.path.join(config_folder, "socket"), "-f", config]
        subprocess.run(self.tmux + ["new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height),
                                    command], check=True, env=environment, timeout=30)
        test.addCleanup(subprocess.run, self.tmux + ["kill-server"], capture_output=True)

    def rows(self):
        out = subprocess.run(self.tmux + ["capture-pane", "-p", "-t", self.name], capture_output=True, text=True,
                             timeout=30).stdout
        return out.split("\n")

    def cursor(self):
        out = subprocess.run(self.tmux + ["display-message", "-p", "-t", self.name,
                              "#{cursor_x} #{cursor_y} #{cursor_flag}"], capture_output=True, text=True,
                             timeout=30).stdout.split()
        return int(out[0]) + 1, int(out[1]) + 1, out[2] == "1"  # column, row, visible

    def close(self):
        """Closes the terminal the pane shows, as a window or a session that
        goes away."""
        subprocess.run(self.tmux + ["kill-server"], capture_output=True, timeout=30)

    def send(self, *keys):
        subprocess.run(self.tmux + ["send-keys", "-t", self.name, *keys], check=True, timeout=30)

    def wait_for(self, condition, what, keys=None):
        """Polls until condition(rows) holds; sends `keys` on every poll when given
        (a key that arrives before the wait began does not end it)."""
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline:
            rows = self.rows()
            if condition(rows):
                return rows
            if keys:
                self.send(*keys)
            time.sleep(0.2)
        self.test.fail("screen never showed %s:\n%s" % (what, "\n".join(self.rows())))


def text_at(row, text):
    return lambda rows: len(rows) >= row and rows[row - 1].rstrip() == text


def wrapped(line, width=80):
    """The rows one line of text fills on a console `width` columns wide,
    trailing blanks dropped as the rows read are."""
    return [line[at:at + width].rstrip() for at in range(0, len(line), width)]


def any_row(pattern):
    return lambda rows: any(re.fullmatch(pattern, r.rstrip()) for r in rows)


class WineConsoleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("tmux"):
            raise unittest.SkipTest("tmux is not installed")
        cls.exe, cls.command = windows_program()
        cls.prefix = PrivateWinePrefix(cls.command[0])

    @classmethod
    def tearDownClass(cls):
        cls.prefix.remove()

    def folder_with(self, files):
        """A temporary folder holding `files` (name: bytes), removed after the
        test, and the program's command as shell words."""
        folder = tempfile.mkdtemp(prefix="korvidal-console-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        return folder, " ".join("'%s'" % part for part in self.command)

    def start(self, files, width=80, height=25, environment=None, prompt_row=2, outliving_its_terminal=False):
        """`outliving_its_terminal`: the hang-up signal is ignored, so that a
        closed terminal leaves the program running on a console that has
        gone away, and the exit code is written to the file EXIT too."""
        folder, program = self.folder_with(files)
        command = "cd '%s' && clear && %s; echo EXIT=$?; read line" % (folder, program)
        if outliving_its_terminal:
            command = "cd '%s' && clear && trap '' HUP; %s; echo $? > EXIT; read line" % (folder, program)
        pane = Pane(self, width, height, command, dict(self.prefix.environment, **(environment or {})))
        pane.wait_for(text_at(prompt_row, PROMPT_LINE), "the prompt")
        return pane, folder

    def start_to_the_end(self, files, arguments):
        """Starts the program with `arguments` (shell words, redirections
        too) on a cleared pane; returns the pane and the folder."""
        folder, program = self.folder_with(files)
        command = "cd '%s' && clear && %s %s; echo EXIT=$?; read line" % (folder, program, arguments)
        return Pane(self, 80, 25, command, self.prefix.environment), folder

    def test_batch_needs_no_key_and_leaves_the_cursor_shown(self):
        # (DEFS.CON, the rows shown, the exit code)
        report = re.escape(texts.message(53).decode("ascii") + REPORT_MIDDLE) + "[0-9A-F]{4}:[0-9A-F]{4}"
        cases = (({"DEFS.CON": b"define A 1\r\n"},
                  [TITLE, "", OPENING_DEFS, OPENING_NAMES, CONVERTING, CLOSING_1, CLOSING_2, "EXIT=0"], 0),
                 ({}, [TITLE, "", OPENING_DEFS, "", report, "EXIT=53"], 53))
        for files, shown, exit_code in cases:
            with self.subTest(exit_code=exit_code):
                pane, folder = self.start_to_the_end(files, "--batch")
                rows = pane.wait_for(any_row("EXIT=.*"), "the end of the run")
                self.assertGreaterEqual(len(rows), len(shown))
                for row, expected in zip(rows, shown):
                    self.assertRegex(row.rstrip(), "^" + (expected if expected == report else re.escape(expected))
                                     + "$")
                self.assertNotIn(HIT_ANY_KEY, "\n".join(rows))
                self.assertTrue(pane.cursor()[2], "cursor hidden")
                self.assertEqual(read_file(folder, "NAMES.H"), HEADER + b"#define A 1\r\n" if exit_code == 0 else None)

    def test_a_key_wait_behind_redirected_output_is_told_on_the_console(self):
        pane, folder = self.start_to_the_end({"DEFS.CON": b"define A 1\r\n"}, "> out.txt")
        pane.wait_for(text_at(1, KEY_AWAITED), "the line that tells of the key wait")
        pane.wait_for(any_row("EXIT=0"), "the end of the conversion", keys=["Space"])
        with open(os.path.join(folder, "out.txt"), "rb") as out:
            self.assertEqual(out.read(), texts.COMPLETED)
        self.assertEqual(read_file(folder, "NAMES.H"), HEADER + b"#define A 1\r\n")

    def start_shell(self, files):
        """A pane running Wine's command shell in a fresh folder holding `files`;
        returns the pane, the folder and the command line that starts the
        program from that shell."""
        folder = tempfile.mkdtemp(prefix="korvidal-shell-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        command = "cd '%s' && clear && '%s' cmd" % (folder, self.command[0])
        pane = Pane(self, 80, 25, command, self.prefix.environment)
        pane.wait_for(any_row(r"Z:\\.*>"), "the shell's prompt")
        return pane, folder, "Z:" + self.exe.replace("/", "\\")

    def test_keys_typed_ahead_and_not_read_go_back_to_the_shell(self):
        # Typed on the same line as the command, the keys are waiting in the
        # console input before the program starts: the first is the key read,
        # and the rest come back to the shell as typed.
        for typed, converts in (("aecho typed ahead", True), ("xecho typed ahead", False)):
            with self.subTest(typed=typed):
                pane, folder, program = self.start_shell({"DEFS.CON": b"define A 1\r\n"})
                pane.send(program, "Enter", typed)
                pane.wait_for(any_row(re.escape(PROMPT_LINE)), "the prompt")
                # The key that ends the wait is not read either: it goes back too.
                rows = pane.wait_for(any_row(r"Z:\\.*>echo typed ahead\s*"), "the keys back at the shell",
                                     keys=["Space"])
                self.assertEqual(any_row(re.escape(OPENING_DEFS))(rows), converts, "\n".join(rows))
                pane.send("Enter")
                pane.wait_for(any_row("typed ahead"), "the shell running what was typed ahead")
                self.assertEqual(read_file(folder, "NAMES.H"), HEADER + b"#define A 1\r\n" if converts else None)

    def test_prompt_waits_with_the_cursor_hidden_and_x_quits(self):
        pane, folder = self.start({"DEFS.CON": b"define A 1\r\n"})
        rows = pane.rows()
        self.assertEqual(rows[0].rstrip(), TITLE)
        self.assertFalse(pane.cursor()[2], "cursor visible while the prompt waits")
        pane.wait_for(text_at(3, "EXIT=0"), "the end after x", keys=["x"])
        self.assertIsNone(read_file(folder, "NAMES.H"))

    def test_any_other_key_converts_and_the_cursor_comes_back(self):
        pane, folder = self.start({"DEFS.CON": b"define A 1\r\n// EOF\r\n"})
        rows = pane.wait_for(text_at(9, "EXIT=0"), "the end of the conversion", keys=["Space"])
        self.assertEqual([r.rstrip() for r in rows[2:8]],
                         ["", OPENING_DEFS, OPENING_NAMES, CONVERTING, CLOSING_1, CLOSING_2])
        self.assertTrue(pane.cursor()[2], "cursor left hidden")
        self.assertEqual(read_file(folder, "NAMES.H"), HEADER + b"#define A 1\r\n")

    def test_ctrl_c_does_not_stop_the_program(self):
        # With processed input off Ctrl+C is a key on a Windows console; Wine's
        # console hands it to the program as the interrupt event instead. In
        # neither case may the program end: a later key still converts.
        pane, folder = self.start({"DEFS.CON": b"define A 1\r\n"})
        pane.send("C-c")
        pane.send("C-c")
        rows = pane.wait_for(text_at(9, "EXIT=0"), "the end of the conversion", keys=["Space"])
        self.assertEqual(rows[7].rstrip(), CLOSING_2)
        self.assertEqual(read_file(folder, "NAMES.H"), HEADER + b"#define A 1\r\n")

    def test_lines_scroll_inside_the_rows_above_the_bottom_row(self):
        # Seven rows: the scrolling area is rows 1 to 6, and the eight lines of
        # a conversion (one of them wrapped at 60 columns) scroll it.
        pane, folder = self.start({"DEFS.CON": b"define A 1\r\n"}, width=60, height=7)
        rows = pane.wait_for(text_at(6, "EXIT=0"), "the end of the conversion", keys=["Space"])
        self.assertEqual([r.rstrip() for r in rows[0:5]],
                         [OPENING_NAMES, CONVERTING, CLOSING_1[:60], CLOSING_1[60:], CLOSING_2])
        self.assertEqual(rows[6].rstrip(), "", "the bottom row was written")

    def test_no87_value_shows_as_it_was_set(self):
        # Set in any letter case; shown through the console's code page.
        environment = {"no87": "  café à la carte", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        pane, folder = self.start({"DEFS.CON": b"define A 1\r\n"}, environment=environment, prompt_row=3)
        self.assertEqual(pane.rows()[0].rstrip(), "café à la carte")
        pane.wait_for(any_row("EXIT=0"), "the end after x", keys=["x"])

    def test_a_console_that_goes_away_never_converts(self):
        # The terminal closes while the program waits (a Windows Terminal tab
        # or an ssh session that closes): the console input can no longer be
        # read, and the program ends as after x, at the key prompt with
        # nothing converted, at the exit prompt with the error's exit code.
        # (DEFS.CON, the prompt waited at, the exit code)
        cases = (({"DEFS.CON": b"define A 1\r\n"}, PROMPT_LINE, 0),
                 ({}, HIT_ANY_KEY, 53))
        for files, prompt, exit_code in cases:
            with self.subTest(prompt):
                pane, folder = self.start(files, outliving_its_terminal=True)
                pane.wait_for(any_row(prompt), "the prompt", keys=None if exit_code == 0 else ["Space"])
                pane.close()
                self.assertEqual(self.exit_code_written(folder), exit_code)
                self.assertIsNone(read_file(folder, "NAMES.H"))

    def exit_code_written(self, folder):
        path = os.path.join(folder, "EXIT")
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as written:
                    code = written.read().strip()
                if code:
                    return int(code)
            time.sleep(0.2)
        self.fail("the program did not end when its console went away")

    def test_unit_tests_that_need_a_console(self):
        # The unit tests that skip without a console (std::terminate puts the
        # console's modes back) run here on Wine's console.
        unit_tests = os.environ.get("KORVIDAL_WINDOWS_UNIT_TESTS", "")
        if not os.path.isfile(unit_tests):
            self.skipTest("KORVIDAL_WINDOWS_UNIT_TESTS does not name the built unit tests")
        folder = tempfile.mkdtemp(prefix="korvidal-console-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        log = os.path.join(folder, "log")
        command = "%s '%s' --gtest_filter='*DeathTest*' --gtest_brief=1 > '%s' 2>&1; echo EXIT=$?; read line" % (
            " ".join("'%s'" % part for part in self.command[:-1]), os.path.abspath(unit_tests), log)
        pane = Pane(self, 80, 25, command, self.prefix.environment)
        pane.wait_for(any_row("EXIT=.*"), "the end of the unit tests")
        with open(log) as output:
            text = output.read()
        self.assertTrue(any_row("EXIT=0")(pane.rows()), text)
        self.assertNotIn("SKIPPED", text)
        self.assertRegex(text, r"\[  PASSED  \] [1-9]")

    def test_missing_defs_con_reports_and_waits_for_a_key(self):
        pane, folder = self.start({})
        report = re.escape(texts.message(53).decode("ascii") + REPORT_MIDDLE) + "[0-9A-F]{4}:[0-9A-F]{4}"
        rows = pane.wait_for(text_at(8, HIT_ANY_KEY), "the exit prompt", keys=["Space"])
        self.assertEqual([r.rstrip() for r in rows[2:7]], ["", OPENING_DEFS, "", rows[5].rstrip(), ""])
        self.assertRegex(rows[5].rstrip(), "^" + report + "$")
        self.assertFalse(any_row("EXIT=.*")(rows), "ended without waiting for a key")
        # The exit code is 53, the number of "File not found".
        pane.wait_for(text_at(9, "EXIT=53"), "the end after the exit prompt", keys=["Space"])
        self.assertIsNone(read_file(folder, "NAMES.H"))

    def test_lf_line_ends_warn_after_the_exit_prompts_key(self):
        # The warning, longer than a row, fills several.
        warning = wrapped(texts.BARE_LINE_FEED_WARNING_WINDOWS.decode("ascii"))
        pane, folder = self.start({"DEFS.CON": b"define A 1\n" * 4000})  # an item over 32766 bytes: 5
        rows = pane.wait_for(any_row(re.escape(HIT_ANY_KEY)), "the exit prompt", keys=["Space"])
        self.assertFalse(any_row(re.escape(warning[0]))(rows), "warned before the exit prompt's key")
        rows = [r.rstrip() for r in pane.wait_for(any_row("EXIT=5"), "the end", keys=["Space"])]
        at = rows.index(HIT_ANY_KEY)
        self.assertEqual(rows[at:at + len(warning) + 2], [HIT_ANY_KEY, *warning, "EXIT=5"])
        self.assertEqual(read_file(folder, "NAMES.H"), HEADER)


if __name__ == "__main__":
    unittest.main()
