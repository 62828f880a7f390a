"""The web page, as packaged, in a real browser (chromium headless).

What a user sees: the screen after each step the same as the in-memory
host's screen for the same run, NAMES.H from the page's link the same bytes
as the native program writes, the exit code, the notice under the screen;
the keys and buttons; folder mode with the page served over HTTP; no request
beyond the page's folder; a narrow window. The whole-file cases are the
shared ones (tests/cases/whole_files.txt). See tests/web/browser.py for the
environment and why a case skips.
"""

import os
import unittest

from tests.e2e import korvidal_run
from tests.e2e import program_texts as texts
from tests.e2e import whole_file_cases
from tests.web import browser

with open(os.path.join(texts.SOURCE_ROOT, "examples", "DEFS.CON"), "rb") as _example:
    EXAMPLE = _example.read()

# The warning as the page gives it: with the advice that fits a browser's user.
WARNING = texts.BARE_LINE_FEED_WARNING_WEB.decode("ascii")


def native_run(test, defs):
    """The native program's run in a folder holding only DEFS.CON, with a
    key that converts on standard input: (exit code, NAMES.H or None)."""
    folder = korvidal_run.make_folder(test)
    korvidal_run.write_file(folder, "DEFS.CON", defs)
    run = korvidal_run.run_program(folder, stdin=b" ")
    return run.exit_code, korvidal_run.read_file(folder, "NAMES.H")


class PageTestCase(unittest.TestCase):
    """Each case gets the unpacked download (or skips saying why) and the
    class's browser, started at its first case and closed after its last."""

    browser = None

    def setUp(self):
        self.page = browser.page(self)
        if type(self).browser is None:
            type(self).browser = browser.Browser()

    @classmethod
    def tearDownClass(cls):
        if cls.browser is not None:
            cls.browser.quit()
            cls.browser = None

    def assertScreen(self, shown, expected, step):
        """The page's screen as the in-memory host's, but for the load base."""
        self.assertEqual(texts.mask_load_base(shown.screen).split("\n"), texts.mask_load_base(expected).split("\n"),
                         "screen after %s" % step)

    def run_in_page(self, key, defs, name="defs.txt"):
        """Chooses a file with defs, presses key at the prompt and any key
        at an exit prompt; checks each screen against the in-memory host's.
        Returns what the page shows at the end."""
        folder = korvidal_run.make_folder(self)
        [(screens, exit_code)] = browser.memory_screens(folder, [(key, defs)])
        shown = self.browser.choose(name, defs)
        self.assertEqual(shown.state, "key-wait")
        self.assertScreen(shown, screens[0], "choosing the file")
        shown = self.browser.press(key)
        self.assertScreen(shown, screens[1], "the key at the prompt")
        if len(screens) == 3:  # an exit prompt
            self.assertEqual(shown.state, "key-wait")
            shown = self.browser.press("a")
            self.assertScreen(shown, screens[2], "the key at the exit prompt")
        self.assertEqual(len(screens), 3 if exit_code else 2)
        self.assertEqual((shown.state, shown.exit_code), ("ended", exit_code))
        return shown


class WholeFileCases(PageTestCase):
    def test_each_case_gives_the_native_names_and_the_memory_hosts_screens(self):
        _, cases = whole_file_cases.load()
        for case in cases:
            with self.subTest(case=case.name):
                self.browser.open(self.page.url)
                shown = self.run_in_page("a", case.defs)
                exit_code, names = native_run(self, case.defs)
                self.assertEqual(shown.exit_code, exit_code)
                self.assertEqual(shown.names, names)
                self.assertEqual(WARNING in shown.notice, case.warns, shown.notice)


class Keys(PageTestCase):
    def test_keys_and_button_that_convert(self):
        _, names = native_run(self, EXAMPLE)
        for how in ["a", "Shift", "Shift+X", "#convert"]:
            with self.subTest(how=how):
                self.browser.open(self.page.url)
                shown = self.browser.choose("DEFS.CON", EXAMPLE)
                self.assertEqual(shown.focused, "screen")
                shown = self.browser.click(how) if how.startswith("#") else self.browser.press(how)
                self.assertEqual((shown.state, shown.exit_code), ("ended", 0))
                self.assertIn(texts.OnScreen.CLOSING_2, shown.screen)
                self.assertEqual((shown.names, shown.names_download), (names, "NAMES.H"))

    def test_x_and_the_quit_button_quit_with_no_link(self):
        for how in ["x", "#quit"]:
            with self.subTest(how=how):
                self.browser.open(self.page.url)
                self.browser.choose("DEFS.CON", EXAMPLE)
                shown = self.browser.click(how) if how.startswith("#") else self.browser.press(how)
                self.assertEqual((shown.state, shown.exit_code, shown.names), ("ended", 0, None))
                self.assertNotIn(texts.OnScreen.OPENING_DEFS, shown.screen)

    def test_buttons_are_shown(self):
        self.browser.open(self.page.url)
        buttons = {button["id"]: button["text"] for button in self.browser.look().buttons}
        self.assertEqual((buttons.get("convert"), buttons.get("quit")), ("Convert", "Quit (X)"))


class Runs(PageTestCase):
    def test_x_quits_as_on_the_memory_host(self):
        self.browser.open(self.page.url)
        shown = self.run_in_page("x", EXAMPLE)
        self.assertIsNone(shown.names)
        # The lines written, for a screen reader too.
        self.assertEqual([line for line in shown.log.split("\n") if line],
                         [texts.OnScreen.TITLE, texts.OnScreen.PROMPT_LINE])

    def test_empty_file_gives_error_62_its_report_and_the_exit_prompt(self):
        self.browser.open(self.page.url)
        self.browser.choose("empty.con", b"")
        shown = self.browser.press("a")
        self.assertEqual(shown.state, "key-wait")
        report = texts.message(62).decode("ascii") + texts.OnScreen.REPORT_MIDDLE
        rows = [row.rstrip() for row in shown.screen.split("\n")]
        at = next(number for number, row in enumerate(rows) if row.startswith(report))
        self.assertEqual(rows[at + 2], texts.OnScreen.HIT_ANY_KEY)
        self.assertRegex(rows[at], r":00A3$")
        shown = self.browser.press("a")
        self.assertEqual((shown.state, shown.exit_code), ("ended", 62))

    def test_lf_only_file_shows_the_warning_in_the_notice(self):
        defs = b"define A 1\ndefine B 2\n"
        self.browser.open(self.page.url)
        self.browser.choose("lf.con", defs)
        shown = self.browser.press("a")
        self.assertEqual((shown.state, shown.exit_code), ("ended", 0))
        self.assertIn(WARNING, shown.notice)
        self.assertEqual(shown.names, native_run(self, defs)[1])

    def test_a_second_run_carries_on_where_the_first_left_the_cursor(self):
        folder = korvidal_run.make_folder(self)
        runs = [("a", EXAMPLE), ("a", b""), ("x", EXAMPLE)]
        expected = browser.memory_screens(folder, runs)
        self.browser.open(self.page.url)
        for number, ((key, defs), (screens, exit_code)) in enumerate(zip(runs, expected)):
            shown = self.browser.choose("run%d.con" % number, defs)
            self.assertScreen(shown, screens[0], "choosing file %d" % number)
            shown = self.browser.press(key)
            self.assertScreen(shown, screens[1], "the key of run %d" % number)
            if len(screens) == 3:
                shown = self.browser.press("a")
                self.assertScreen(shown, screens[2], "the exit key of run %d" % number)
            self.assertEqual((shown.state, shown.exit_code), ("ended", exit_code))
        self.assertIsNone(shown.names, "the link of the run before is still there")


class Requests(PageTestCase):
    def test_no_request_beyond_the_pages_folder(self):
        server = browser.LocalServer(self.page.root)
        self.addCleanup(server.stop)
        for url in [self.page.url, server.url + self.page.name + "/index.html"]:
            with self.subTest(url=url):
                self.browser.open(url)
                self.browser.choose("DEFS.CON", EXAMPLE)
                shown = self.browser.press("a")
                self.assertEqual(shown.exit_code, 0)
                folder = url.rsplit("/", 1)[0] + "/"
                self.assertTrue(shown.requests, "no request was seen at all")
                beyond = [request for request in shown.requests
                          if not request.startswith((folder, "blob:", "data:"))]
                self.assertEqual(beyond, [])


class FolderMode(PageTestCase):
    def setUp(self):
        super().setUp()
        self.server = browser.LocalServer(self.page.root)
        self.addCleanup(self.server.stop)
        self.browser.open(self.server.url + self.page.name + "/index.html", picker=True)

    def test_names_written_into_the_folder_and_cut_by_a_second_run(self):
        shorter = b"define ONLY 1\r\n"
        for defs in [EXAMPLE, shorter]:
            with self.subTest(defs=defs[:20]):
                self.browser.folder_write("defs.con", defs)
                shown = self.browser.click("#folder")
                self.assertEqual(shown.state, "key-wait")
                shown = self.browser.press("a")
                _, names = native_run(self, defs)
                self.assertEqual((shown.state, shown.exit_code), ("ended", 0))
                files = self.browser.folder_files()
                self.assertEqual(sorted(files), ["NAMES.H", "defs.con"])
                self.assertEqual(files["NAMES.H"], names)
                self.assertEqual(shown.names, names)


class NarrowWindow(PageTestCase):
    def test_rows_never_wrap(self):
        for width in [320, 480, 800]:
            with self.subTest(width=width):
                self.browser.open(self.page.url, width=width, height=640)
                self.browser.choose("DEFS.CON", EXAMPLE)
                self.browser.press("a")
                layout = self.browser.request("layout")
                self.assertEqual(layout["line_tops"], 25, "the 25 rows lie on %d lines" % layout["line_tops"])
                self.assertTrue(layout["scrolls"] or (layout["left"] >= 0 and layout["right"] <= layout["window_width"]),
                                "the screen reaches beyond the window and nothing scrolls: %r" % layout)


def tearDownModule():
    browser.remove_page()


if __name__ == "__main__":
    unittest.main()
