"""korvidal.exe under Wine with standard input and output redirected.

Each case runs the Windows build in a fresh folder with no console, as a
batch job or a pipe would, and checks what a user gets: the bytes of NAMES.H,
the bytes on standard output and the exit code. When KORVIDAL_POSIX_BINARY
names the POSIX build, every case runs there too and both must give the same
bytes (the load base in a report differs between builds and runs; the
statement location after it must not).

Environment: KORVIDAL_WINDOWS_EXE (korvidal.exe), KORVIDAL_WINE_RUN (the
wrapper that starts Wine; cmake/wine-run.sh when unset),
KORVIDAL_POSIX_BINARY (optional). The Wine prefix is private to this run and removed at its end.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from tests.e2e import program_texts as texts
from tests.e2e.korvidal_run import skip_without_mount_namespace
from tests.windows.wine_prefix import PrivateWinePrefix, windows_program

RUN_TIMEOUT = 120  # seconds; a run takes well under one once Wine is up

TITLE = texts.lines(texts.TITLE)
PROMPT = texts.lines(texts.PROMPT)
OPENING = texts.lines(b"", texts.OPENING_DEFS)
OPENING_NAMES = texts.lines(texts.OPENING_NAMES)
CONVERTING = texts.lines(texts.CONVERTING)
CLOSING = texts.lines(texts.CLOSING_1, texts.CLOSING_2)
HEADER = texts.HEADER

REPORT = re.compile(rb"\r\n(?P<text>[A-Za-z/ ]+)" + re.escape(texts.REPORT_MIDDLE)
                    + rb"(?P<base>[0-9A-F]{4}):(?P<location>[0-9A-F]{4})\r\n$")


class Run:
    def __init__(self, completed, folder):
        self.exit_code = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        names = os.path.join(folder, "NAMES.H")
        self.names = None
        if os.path.exists(names):
            with open(names, "rb") as f:
                self.names = f.read()


class WineEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exe, cls.command = windows_program()
        posix = os.environ.get("KORVIDAL_POSIX_BINARY")
        cls.posix = os.path.abspath(posix) if posix and os.path.isfile(posix) else None
        cls.prefix = PrivateWinePrefix(cls.command[0])
        cls.environment = cls.prefix.environment

    @classmethod
    def tearDownClass(cls):
        cls.prefix.remove()

    def run_in_folder(self, command, files, stdin_bytes, environment=None, stdin_path=None, folder_name=None):
        """`folder_name`: the run is in a folder of that name inside the
        temporary one; a number gives a name that makes the folder's
        Windows path (Z: and the Linux path) that long."""
        folder = tempfile.mkdtemp(prefix="korvidal-e2e-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        if isinstance(folder_name, int):
            folder_name = "f" * (folder_name - len("Z:" + folder) - 1)
        if folder_name is not None:
            folder = os.path.join(folder, folder_name)
            os.mkdir(folder)
        for name, content in files.items():
            path = os.path.join(folder, name)
            if content is None:
                os.mkdir(path)
            else:
                with open(path, "wb") as f:
                    f.write(content)
        env = dict(self.environment, **(environment or {}))
        if stdin_path is not None:
            with open(stdin_path, "rb") as stdin:
                completed = subprocess.run(command, cwd=folder, env=env, stdin=stdin, capture_output=True,
                                           timeout=RUN_TIMEOUT, start_new_session=True)
        else:
            completed = subprocess.run(command, cwd=folder, env=env, input=stdin_bytes, capture_output=True,
                                       timeout=RUN_TIMEOUT, start_new_session=True)
        return Run(completed, folder)

    def run_both(self, files, stdin_bytes, environment=None, stdin_path=None, arguments=(), folder_name=None):
        """The Windows run, checked against the POSIX run when there is one."""
        windows = self.run_in_folder(self.command + list(arguments), files, stdin_bytes, environment, stdin_path,
                                     folder_name)
        if self.posix:
            posix = self.run_in_folder([self.posix, *arguments], files, stdin_bytes, environment, stdin_path,
                                       folder_name)
            self.assertEqual(texts.mask_load_base(windows.stdout), texts.mask_load_base(posix.stdout), "stdout differs from POSIX")
            self.assertEqual(windows.names, posix.names, "NAMES.H differs from POSIX")
            self.assertEqual(windows.exit_code, posix.exit_code)
        return windows

    def assert_report(self, output, before, text):
        self.assertTrue(output.startswith(before), output)
        match = REPORT.fullmatch(output[len(before):])
        self.assertIsNotNone(match, output)
        self.assertEqual(match.group("text"), text)
        return match

    def assert_ended(self, run, exit_code, shown, report):
        """The run's exit code, and its standard output: all of it shown, or
        shown and then a report with the text report (when not None)."""
        self.assertEqual(run.exit_code, exit_code)
        if report is None:
            self.assertEqual(run.stdout, shown)
        else:
            self.assert_report(run.stdout, shown, report)

    def test_batch_and_check_runs(self):
        # Standard input holds an x, which a run with the key prompt quits at.
        converted = HEADER + b"#define A 1\r\n"
        batch_lines = TITLE + OPENING + OPENING_NAMES + CONVERTING
        # (what, arguments, files, exit code, standard output up to a report
        # or all of it, the report's text or None, NAMES.H afterwards)
        cases = [
            ("batch", ["--batch"], {"DEFS.CON": b"define A 1\r\n"}, 0, batch_lines + CLOSING, None, converted),
            ("batch, empty DEFS.CON", ["--batch"], {"DEFS.CON": b""}, 62, batch_lines, b"Input past end of file",
             HEADER),
            ("check, up to date", ["--check"], {"DEFS.CON": b"define A 1\r\n", "NAMES.H": converted}, 0,
             texts.lines(texts.NAMES_UP_TO_DATE), None, converted),
            ("check, LF line ends", ["--check"],
             {"DEFS.CON": b"define A 1\r\n", "NAMES.H": converted.replace(b"\r\n", b"\n")}, 1,
             texts.names_differ(1), None, converted.replace(b"\r\n", b"\n")),
            ("check, no DEFS.CON", ["--check", "--batch"], {"NAMES.H": converted}, 53, b"", b"File not found",
             converted),
        ]
        for what, arguments, files, exit_code, shown, report, names in cases:
            with self.subTest(what):
                run = self.run_both(files, b"x", arguments=arguments)
                self.assert_ended(run, exit_code, shown, report)
                self.assertEqual(run.names, names)

    def test_lf_line_ends_end_the_run_with_one_warning_line_on_standard_error(self):
        warned = texts.BARE_LINE_FEED_WARNING_WINDOWS + b"\r\n"
        run_on = HEADER + b"#define A 1define B 2\r\n"
        batch_lines = TITLE + OPENING + OPENING_NAMES + CONVERTING
        # (what, arguments, DEFS.CON, exit code, standard output up to a
        # report or all of it, the report's text or None, standard error)
        cases = [
            ("batch", ["--batch"], b"define A 1\ndefine B 2\n", 0, batch_lines + CLOSING, None, warned),
            ("batch, CR LF", ["--batch"], b"define A 1define B 2\r\n", 0, batch_lines + CLOSING, None, b""),
            ("key run", [], b"define A 1\ndefine B 2\n", 0, TITLE + PROMPT + OPENING + OPENING_NAMES + CONVERTING
             + CLOSING, None, warned),
            ("check", ["--check"], b"define A 1\ndefine B 2\n", 1, texts.lines(texts.NAMES_MISSING), None, warned),
            ("batch, an item over 32766 bytes", ["--batch"], b"define A 1\n" * 4000, 5, batch_lines,
             b"Illegal function call", warned),
        ]
        for what, arguments, defs, exit_code, shown, report, stderr in cases:
            with self.subTest(what):
                run = self.run_both({"DEFS.CON": defs}, b"a", arguments=arguments)
                self.assert_ended(run, exit_code, shown, report)
                self.assertEqual(run.stderr, stderr)
                if arguments == ["--batch"] and report is None:
                    self.assertEqual(run.names, run_on)

    def test_conversion_writes_names_h_and_the_message_lines(self):
        defs = (b"define ORANGE 12\r\n"
                b"  // a comment line\r\n"
                b"\tdefine APPLE 3   \r\n"
                b"define LIST 1, define SECOND 2\r\n"
                b"\"define QUOTED, with comma\" trailing\r\n"
                b"define HIGH \xe9\xff\x01\r\n"
                b"define LONG " + b"x" * 600 + b"\r\n"
                b"// EOF\r\n"
                b"define AFTER 9\r\n")
        run = self.run_both({"DEFS.CON": defs}, b" ")
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.stdout, TITLE + PROMPT + OPENING + OPENING_NAMES + CONVERTING + CLOSING)
        self.assertEqual(run.names, HEADER
                         + b"#define ORANGE 12\r\n"
                         + b"#define APPLE 3\r\n"
                         + b"#define LIST 1\r\n#define SECOND 2\r\n"
                         + b"#define QUOTED, with comma\r\n"
                         + b"#define HIGH \xe9\xff\x01\r\n"
                         + b"#define LONG " + b"x" * 600 + b"\r\n")

    def test_an_older_longer_names_h_is_cut_and_a_lower_case_defs_con_is_found(self):
        run = self.run_both({"defs.con": b"define ONE 1\r\n", "NAMES.H": b"old contents " * 200}, b"\r")
        self.assertEqual(run.exit_code, 0)
        self.assertEqual(run.names, HEADER + b"#define ONE 1\r\n")

    def test_folders_named_in_any_script_and_250_characters_long(self):
        # Wine takes Linux names in the locale's character set: en_US.UTF-8,
        # made here in a folder of the test's own (LOCPATH), so that no
        # system file changes. Wine's ANSI code page is then 1252, which
        # holds none of the letters of the first three names.
        if not shutil.which("localedef"):
            self.skipTest("localedef is missing (Debian package libc-bin)")
        locales = tempfile.mkdtemp(prefix="korvidal-locale-")
        self.addCleanup(shutil.rmtree, locales, ignore_errors=True)
        made = subprocess.run(["localedef", "-i", "en_US", "-f", "UTF-8", os.path.join(locales, "en_US.UTF-8")],
                              capture_output=True, timeout=RUN_TIMEOUT)
        if not os.path.isdir(os.path.join(locales, "en_US.UTF-8")):
            self.skipTest("the en_US.UTF-8 locale cannot be made (Debian package locales): "
                          + made.stderr.decode(errors="replace"))
        environment = {"LOCPATH": locales, "LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"}
        defs = b"define ORANGE 12\r\n" + b"define LONG " + b"x" * 600 + b"\r\n"
        for folder_name in ("\u0394\u03b5\u03bb\u03c4\u03b1", "\u65e5\u672c\u8a9e", "mod \U0001F3AE", 250):
            with self.subTest(folder=folder_name):
                run = self.run_both({"defs.con": defs, "NAMES.H": b"old"}, b" ", environment,
                                    folder_name=folder_name)
                self.assertEqual(run.exit_code, 0, run.stdout)
                self.assertEqual(run.stdout, TITLE + PROMPT + OPENING + OPENING_NAMES + CONVERTING + CLOSING)
                self.assertEqual(run.names, HEADER + b"#define ORANGE 12\r\n#define LONG " + b"x" * 600 + b"\r\n")

    def test_x_quits_before_any_file_is_opened(self):
        for key in (b"x", b"X"):
            with self.subTest(key=key):
                run = self.run_both({"DEFS.CON": b"define A\r\n", "NAMES.H": b"kept"}, key)
                self.assertEqual(run.exit_code, 0)
                self.assertEqual(run.stdout, TITLE + PROMPT)
                self.assertEqual(run.names, b"kept")

    def test_empty_standard_input_ends_at_the_key_read(self):
        for source in ("empty file", "null device"):
            with self.subTest(source=source):
                if source == "empty file":
                    empty = tempfile.NamedTemporaryFile(delete=False)
                    empty.close()
                    self.addCleanup(os.unlink, empty.name)
                    path = empty.name
                else:
                    path = os.devnull
                run = self.run_both({"DEFS.CON": b"define A\r\n"}, None, stdin_path=path)
                self.assertEqual(run.exit_code, 0)
                self.assertEqual(run.stdout, TITLE + PROMPT)
                self.assertIsNone(run.names)

    def test_missing_defs_con_is_reported_without_exit_prompt(self):
        run = self.run_both({}, b" ")
        self.assertEqual(run.exit_code, 53)  # the number of "File not found"
        self.assert_report(run.stdout, TITLE + PROMPT + OPENING, texts.message(53))
        self.assertIsNone(run.names)

    def test_empty_defs_con_is_input_past_end_of_file(self):
        run = self.run_both({"DEFS.CON": b""}, b" ")
        self.assertEqual(run.exit_code, 62)  # the number of "Input past end of file"
        self.assert_report(run.stdout, TITLE + PROMPT + OPENING + OPENING_NAMES + CONVERTING,
                           texts.message(62))
        self.assertEqual(run.names, HEADER)

    def test_defs_con_that_is_a_folder_is_an_access_error(self):
        run = self.run_both({"DEFS.CON": None}, b" ")
        self.assert_report(run.stdout, TITLE + PROMPT + OPENING, texts.message(75))

    def run_on_full_disk(self, command, defs, disk_size):
        """Runs `command` (a space bar at the prompt) in a folder on a tmpfs of
        `disk_size` in a private mount namespace; the NAMES.H it leaves is
        copied out before the namespace goes."""
        outside = tempfile.mkdtemp(prefix="korvidal-full-")
        self.addCleanup(shutil.rmtree, outside, ignore_errors=True)
        disk = os.path.join(outside, "disk")
        os.mkdir(disk)
        with open(os.path.join(outside, "DEFS.CON"), "wb") as f:
            f.write(defs)
        with open(os.path.join(outside, "key"), "wb") as f:
            f.write(b" ")
        # Wine opens files in its server: the server must start inside the
        # namespace, and must have ended there before the namespace goes.
        quoted = " ".join("'%s'" % part for part in command)
        script = ("mount -t tmpfs -o size=%s tmpfs disk && cd disk && cp ../DEFS.CON . && "
                  "%s <../key >../stdout; echo $? >../exit; cp NAMES.H .. 2>/dev/null; "
                  "wineserver -w 2>/dev/null; true") % (disk_size, quoted)
        self.run_script_in_namespace(script, outside)
        result = {}
        for name in ("stdout", "exit", "NAMES.H"):
            path = os.path.join(outside, name)
            result[name] = None
            if os.path.exists(path):
                with open(path, "rb") as f:
                    result[name] = f.read()
        return result

    def run_script_in_namespace(self, script, folder):
        """Runs the shell `script` in `folder` in a private mount namespace.
        Wine's server is stopped first, so that the one the script starts
        lives inside the namespace."""
        subprocess.run(["wineserver", "-k"], env=self.environment, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.environment, capture_output=True, timeout=60)
        subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script], cwd=folder,
                       env=self.environment, capture_output=True, timeout=RUN_TIMEOUT, start_new_session=True,
                       check=True)

    def test_a_disk_that_fills_up_during_the_conversion(self):
        skip_without_mount_namespace(self)
        # 12490 bytes of DEFS.CON take four 4 KB pages of the 24 KB disk: the
        # 13990 bytes of NAMES.H find room for 8192.
        defs = b"".join(b"define NAME%04d %d\r\n" % (i, i) for i in range(600))
        run = self.run_on_full_disk(self.command, defs, "24k")
        self.assertEqual(run["exit"], b"61\n")  # the number of "Disk full"
        self.assert_report(run["stdout"], TITLE + PROMPT + OPENING + OPENING_NAMES + CONVERTING, texts.message(61))
        expected = HEADER + b"".join(b"#define NAME%04d %d\r\n" % (i, i) for i in range(600))
        self.assertEqual(run["NAMES.H"], expected[:8192])
        if self.posix:
            posix = self.run_on_full_disk([self.posix], defs, "24k")
            self.assertEqual(texts.mask_load_base(run["stdout"]), texts.mask_load_base(posix["stdout"]))
            self.assertEqual(run["NAMES.H"], posix["NAMES.H"])

    def run_in_namespace(self, command, setup):
        """Runs `command` (a space bar at the prompt) in folder "work" after the
        shell commands `setup`, in a private mount namespace; returns its
        standard output, exit code and the bytes of the files it leaves there
        (links followed), copied out before the namespace goes."""
        outside = tempfile.mkdtemp(prefix="korvidal-mounts-")
        self.addCleanup(shutil.rmtree, outside, ignore_errors=True)
        with open(os.path.join(outside, "key"), "wb") as f:
            f.write(b" ")
        quoted = " ".join("'%s'" % part for part in command)
        script = ("set -e; %s; cd work; set +e; %s <../key >../stdout; echo $? >../exit; "
                  "for f in *; do cat \"$f\" >\"../out.$f\"; done; wineserver -w 2>/dev/null; true") % (setup, quoted)
        self.run_script_in_namespace(script, outside)
        result = {}
        for name in os.listdir(outside):
            if name in ("stdout", "exit") or name.startswith("out."):
                with open(os.path.join(outside, name), "rb") as f:
                    result[name] = f.read()
        return result

    def test_files_of_one_serial_and_number_on_two_disks_are_two_files(self):
        skip_without_mount_namespace(self)
        # Wine gives every tmpfs the volume serial 0, and two fresh tmpfs
        # number their first files alike: DEFS.CON on one and the file that
        # NAMES.H links to on the other have the same serial and file id.
        setup = ("mkdir work other && mount -t tmpfs tmpfs work && mount -t tmpfs tmpfs other && "
                 "printf 'define A 1\\r\\n' >work/DEFS.CON && printf 'old\\r\\n' >other/target && "
                 "[ $(stat -c %i work/DEFS.CON) = $(stat -c %i other/target) ] && "
                 "ln -s ../other/target work/NAMES.H")
        for command in [self.command] + ([[self.posix]] if self.posix else []):
            with self.subTest(command=command[-1]):
                run = self.run_in_namespace(command, setup)
                self.assertEqual(run["exit"], b"0\n")
                self.assertEqual(run["stdout"], TITLE + PROMPT + OPENING + OPENING_NAMES + CONVERTING + CLOSING)
                self.assertEqual(run["out.NAMES.H"], HEADER + b"#define A 1\r\n")
                self.assertEqual(run["out.DEFS.CON"], b"define A 1\r\n")

    def test_names_h_linked_to_defs_con_is_already_open(self):
        defs = b"define A 1\r\n" * 100
        for name, link in (("hard link", os.link), ("symbolic link", os.symlink)):
            for command in [self.command] + ([[self.posix]] if self.posix else []):
                with self.subTest(link=name, command=command[-1]):
                    folder = tempfile.mkdtemp(prefix="korvidal-e2e-")
                    self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
                    with open(os.path.join(folder, "DEFS.CON"), "wb") as f:
                        f.write(defs)
                    link("DEFS.CON" if link is os.symlink else os.path.join(folder, "DEFS.CON"),
                         os.path.join(folder, "NAMES.H"))
                    completed = subprocess.run(command, cwd=folder, env=self.environment, input=b" ",
                                               capture_output=True, timeout=RUN_TIMEOUT, start_new_session=True)
                    self.assertEqual(completed.returncode, 55)
                    self.assert_report(completed.stdout, TITLE + PROMPT + OPENING + OPENING_NAMES,
                                       texts.message(55))
                    with open(os.path.join(folder, "DEFS.CON"), "rb") as f:
                        self.assertEqual(f.read(), defs)

    def test_interrupt_does_not_end_the_program(self):
        # The interrupt reaches the program while it waits for its key on
        # standard input; Wine hands it on as the console's Ctrl+C event.
        folder = tempfile.mkdtemp(prefix="korvidal-e2e-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        with open(os.path.join(folder, "DEFS.CON"), "wb") as f:
            f.write(b"define A 1\r\n")
        process = subprocess.Popen(self.command, cwd=folder, env=self.environment, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(process.kill)
        shown = b""
        deadline = time.monotonic() + RUN_TIMEOUT
        while not shown.endswith(PROMPT):
            remaining = deadline - time.monotonic()
            self.assertGreater(remaining, 0, "no prompt: %r" % shown)
            if select.select([process.stdout], [], [], remaining)[0]:
                chunk = os.read(process.stdout.fileno(), 4096)
                self.assertTrue(chunk, "ended before the key: %r" % shown)
                shown += chunk
        os.killpg(process.pid, signal.SIGINT)
        process.stdin.write(b" ")
        process.stdin.close()
        rest = process.stdout.read()
        self.assertEqual(process.wait(timeout=RUN_TIMEOUT), 0)
        self.assertEqual(shown + rest, TITLE + PROMPT + OPENING + OPENING_NAMES + CONVERTING + CLOSING)
        with open(os.path.join(folder, "NAMES.H"), "rb") as f:
            self.assertEqual(f.read(), HEADER + b"#define A 1\r\n")

    def test_a_second_run_while_the_first_writes_names_h_is_permission_denied(self):
        # The first run is held still (stopped) once some of its NAMES.H is
        # out, as a slow disk would hold it, while the second run comes and
        # goes in the same folder.
        items = [b"define ITEM_%07d %d" % (n, n * 7) for n in range(1_000_000)]
        folder = tempfile.mkdtemp(prefix="korvidal-e2e-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        with open(os.path.join(folder, "DEFS.CON"), "wb") as f:
            f.write(b"".join(item + b"\r\n" for item in items))
        converted = HEADER + b"".join(b"#" + item + b"\r\n" for item in items)
        del items
        names = os.path.join(folder, "NAMES.H")
        first = subprocess.Popen(self.command, cwd=folder, env=self.environment, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(first.kill)
        first.stdin.write(b" ")
        first.stdin.close()
        first.stdin = None
        deadline = time.monotonic() + RUN_TIMEOUT
        while first.poll() is None and not (os.path.exists(names) and os.path.getsize(names) > 0):
            self.assertLess(time.monotonic(), deadline, "the first run wrote nothing")
            time.sleep(0.001)
        os.kill(first.pid, signal.SIGSTOP)
        try:
            self.assertIsNone(first.poll(), "the first run ended before it was held")
            self.assertLess(os.path.getsize(names), len(converted))
            second = subprocess.run(self.command, cwd=folder, env=self.environment, input=b" ",
                                    capture_output=True, timeout=RUN_TIMEOUT, start_new_session=True)
        finally:
            os.kill(first.pid, signal.SIGCONT)
        self.assert_report(second.stdout, TITLE + PROMPT + OPENING + OPENING_NAMES, texts.message(70))
        self.assertEqual(second.returncode, 70)
        shown, _ = first.communicate(timeout=RUN_TIMEOUT)
        self.assertEqual(first.returncode, 0)
        self.assertEqual(shown, TITLE + PROMPT + OPENING + OPENING_NAMES + CONVERTING + CLOSING)
        with open(names, "rb") as f:
            written = f.read()
        self.assertEqual(len(written), len(converted))
        self.assertTrue(written == converted, "NAMES.H differs from the first run's conversion")

    def test_no87_entry_is_the_first_line(self):
        run = self.run_both({"DEFS.CON": b"define A\r\n"}, b"x", environment={"NO87": "  no coprocessor"})
        self.assertEqual(run.stdout, b"no coprocessor\r\n" + TITLE + PROMPT)

    def test_no87_name_in_any_letter_case_on_windows_only(self):
        for name in ("no87", "No87", "nO87"):
            with self.subTest(name=name):
                environment = {name: "  coprocessor off"}
                run = self.run_in_folder(self.command, {"DEFS.CON": b"define A\r\n"}, b"x", environment)
                self.assertEqual(run.stdout, b"coprocessor off\r\n" + TITLE + PROMPT)
                if self.posix:
                    posix = self.run_in_folder([self.posix], {"DEFS.CON": b"define A\r\n"}, b"x", environment)
                    self.assertEqual(posix.stdout, TITLE + PROMPT, "the POSIX name is exact")

    def test_no87_value_is_written_in_the_console_code_page(self):
        # Wine takes the environment in the locale's character set and gives
        # the console code page 437 for this locale: e acute is 0x82 there.
        # A character the code page lacks is a question mark; one beyond the
        # 16-bit plane, two UTF-16 halves, is two.
        environment = {"NO87": "  café à 1€ \U0001F3AE", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        run = self.run_in_folder(self.command, {"DEFS.CON": b"define A\r\n"}, b"x", environment)
        self.assertEqual(run.stdout, "café à 1? ??".encode("cp437") + b"\r\n" + TITLE + PROMPT)


if __name__ == "__main__":
    unittest.main()
