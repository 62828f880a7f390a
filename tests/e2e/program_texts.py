"""The program's fixed texts, as the tests expect them.

The title, the prompt, the progress and closing lines, the header lines of
NAMES.H, the message texts, the pieces of a run-time error report, the
module name and the warning about line ends are read from the one table of
them that is written out by hand, in the unit test
src/app/program_texts_test.cc, which checks the
program's own texts against it; they are never taken from the program's
sources, so a misspelt or swapped text there fails the end-to-end tests too.
The reading is loose: a name such as kTitle followed, before the end of its
declaration, by one or more adjacent string literals, whatever the declared
type, and table rows of the form {number, number, "text"}. A text that
cannot be found raises SourceTextMissing when this module is imported,
which fails every test that uses it.

Run as a script it writes one of the texts to standard output, for shell
checks: program_texts.py completed-output | names-header.
"""

import os
import re
import sys

SOURCE_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

if not __package__:  # run as a script
    sys.path.insert(0, SOURCE_ROOT)
from tests.e2e.escaped_bytes import EscapeError, unescape  # noqa: E402

TABLE_SOURCE = "src/app/program_texts_test.cc"

# Message classes of the table: numbered errors, and the pieces of the
# report and of the exit prompt.
NUMBERED_ERROR_CLASS = 0x10
PIECE_CLASS = 0x80


class SourceTextMissing(Exception):
    """A fixed text the tests need is not in the table."""


# --- a small C++ tokenizer: enough to tell literals from comments ----------

_TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<char>'(?:[^'\\\n]|\\.)+')
  | (?P<number>0[xX][0-9A-Fa-f']+|[0-9][0-9']*)
  | (?P<name>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<other>.)
""", re.S | re.X)


def tokens(source):
    """(kind, text) for each token of C++ source, without spaces and comments."""
    found = []
    for match in _TOKEN.finditer(source):
        kind = match.lastgroup
        if kind not in ("space", "comment"):
            found.append((kind, match.group()))
    return found


def literal_bytes(literal):
    """The bytes of one narrow string literal, escapes resolved."""
    try:
        return unescape(literal[literal.index('"') + 1:-1])
    except EscapeError as error:
        raise SourceTextMissing("%s in %s" % (error, literal)) from None


def _joined_literals(found, start):
    """The bytes of the adjacent string literals from found[start] on."""
    text = b""
    at = start
    while at < len(found) and found[at][0] == "string":
        text += literal_bytes(found[at][1])
        at += 1
    return text


def named_literal(found, name):
    """The text given to the constant called name: the string literals that
    follow its name before the declaration ends; None when there is none."""
    for at, (kind, text) in enumerate(found):
        if kind != "name" or text != name:
            continue
        for later in range(at + 1, len(found)):
            kind_later, text_later = found[later]
            if kind_later == "string":
                return _joined_literals(found, later)
            if text_later in (";", ","):
                break
    return None


def table_entries(found):
    """(first, second) -> text for every brace group of the form
    { number, number, "text" ... } in the tokens."""
    entries = {}
    for at in range(len(found) - 5):
        shape = [kind for kind, _ in found[at:at + 6]]
        if (found[at][1] == "{" and shape[1] == "number" and found[at + 2][1] == ","
                and shape[3] == "number" and found[at + 4][1] == "," and shape[5] == "string"):
            first, second = (int(found[at + n][1].replace("'", ""), 0) for n in (1, 3))
            entries[(first, second)] = _joined_literals(found, at + 5)
    return entries


def _read_source(relative):
    path = os.path.join(SOURCE_ROOT, relative)
    try:
        with open(path, encoding="latin-1") as source:
            return source.read()
    except OSError as error:
        raise SourceTextMissing("cannot read %s: %s" % (path, error)) from error


def required_literal(found, relative, name):
    text = named_literal(found, name)
    if text is None:
        raise SourceTextMissing("no string literal for %s in %s" % (name, relative))
    return text


def required_entry(entries, relative, message_class, number):
    try:
        return entries[(message_class, number)]
    except KeyError:
        raise SourceTextMissing("no entry {0x%02X, %d, \"...\"} in %s"
                                % (message_class, number, relative)) from None


_table = tokens(_read_source(TABLE_SOURCE))
TITLE = required_literal(_table, TABLE_SOURCE, "kTitle")
PROMPT = required_literal(_table, TABLE_SOURCE, "kPrompt")
OPENING_DEFS = required_literal(_table, TABLE_SOURCE, "kOpeningDefinitions")
OPENING_NAMES = required_literal(_table, TABLE_SOURCE, "kOpeningNames")
CONVERTING = required_literal(_table, TABLE_SOURCE, "kConverting")
CLOSING_1 = required_literal(_table, TABLE_SOURCE, "kClosing1")
CLOSING_2 = required_literal(_table, TABLE_SOURCE, "kClosing2")
HEADER_1 = required_literal(_table, TABLE_SOURCE, "kHeader1")
HEADER_2 = required_literal(_table, TABLE_SOURCE, "kHeader2")
KEY_AWAITED = required_literal(_table, TABLE_SOURCE, "kKeyAwaited")
NAMES_UP_TO_DATE = required_literal(_table, TABLE_SOURCE, "kNamesUpToDate")
NAMES_MISSING = required_literal(_table, TABLE_SOURCE, "kNamesMissing")
NAMES_DIFFERS_FROM = required_literal(_table, TABLE_SOURCE, "kNamesDiffersFrom")
NAMES_DIFFERS_UNTIL = required_literal(_table, TABLE_SOURCE, "kNamesDiffersUntil")
MODULE_NAME = required_literal(_table, TABLE_SOURCE, "kModuleName")
BARE_LINE_FEED_WARNING = required_literal(_table, TABLE_SOURCE, "kBareLineFeedWarning")
BARE_LINE_FEED_WARNING_WINDOWS = required_literal(_table, TABLE_SOURCE, "kBareLineFeedWarningWindows")
BARE_LINE_FEED_WARNING_WEB = required_literal(_table, TABLE_SOURCE, "kBareLineFeedWarningWeb")

_messages = table_entries(_table)
HIT_ANY_KEY = required_entry(_messages, TABLE_SOURCE, PIECE_CLASS, 7)
# "<text> in module KORVIDAL at address BBBB:LLLL": what follows the text
# of a numbered error up to the address.
REPORT_MIDDLE = (required_entry(_messages, TABLE_SOURCE, PIECE_CLASS, 8)
                 + required_entry(_messages, TABLE_SOURCE, PIECE_CLASS, 11)
                 + MODULE_NAME + required_entry(_messages, TABLE_SOURCE, PIECE_CLASS, 12))


class OnScreen:
    """The program's lines as str, as a captured screen shows them."""

    TITLE = TITLE.decode("ascii")
    PROMPT_LINE = PROMPT.decode("ascii")
    OPENING_DEFS = OPENING_DEFS.decode("ascii")
    OPENING_NAMES = OPENING_NAMES.decode("ascii")
    CONVERTING = CONVERTING.decode("ascii")
    CLOSING_1 = CLOSING_1.decode("ascii")
    CLOSING_2 = CLOSING_2.decode("ascii")
    HIT_ANY_KEY = HIT_ANY_KEY.decode("ascii")
    KEY_AWAITED = KEY_AWAITED.decode("ascii")
    REPORT_MIDDLE = REPORT_MIDDLE.decode("ascii")


def message(number):
    """The text of the numbered run-time error."""
    return required_entry(_messages, TABLE_SOURCE, NUMBERED_ERROR_CLASS, number)


CRLF = b"\r\n"


def lines(*texts):
    """The bytes of the given lines, each ending in CR LF."""
    return b"".join(text + CRLF for text in texts)


# What standard output holds up to each step of a run.
PROMPTED = lines(TITLE, PROMPT)
OPENING_DEFS_SHOWN = PROMPTED + lines(b"", OPENING_DEFS)
OPENING_NAMES_SHOWN = OPENING_DEFS_SHOWN + lines(OPENING_NAMES)
CONVERTING_SHOWN = OPENING_NAMES_SHOWN + lines(CONVERTING)
COMPLETED = CONVERTING_SHOWN + lines(CLOSING_1, CLOSING_2)

HEADER = lines(HEADER_1, HEADER_2)

# A batch run shows the lines of a run whose key converts, but the prompt.
BATCH_COMPLETED = lines(TITLE, b"", OPENING_DEFS, OPENING_NAMES, CONVERTING, CLOSING_1, CLOSING_2)


_LOAD_BASE = re.compile(re.escape(REPORT_MIDDLE) + rb"[0-9A-F]{4}:")
_LOAD_BASE_ON_SCREEN = re.compile(re.escape(OnScreen.REPORT_MIDDLE) + r"[0-9A-F]{4}:")


def mask_load_base(output):
    """Output (bytes, or str as a screen shows it) with the load base of
    each report replaced by XXXX: it differs between builds and hosts; the
    statement location after it must not."""
    if isinstance(output, str):
        return _LOAD_BASE_ON_SCREEN.sub(lambda _: OnScreen.REPORT_MIDDLE + "XXXX:", output)
    return _LOAD_BASE.sub(lambda _: REPORT_MIDDLE + b"XXXX:", output)


def names_differ(line_number):
    """The line of a check that found NAMES.H differing from line_number on."""
    return lines(NAMES_DIFFERS_FROM + b"%d" % line_number + NAMES_DIFFERS_UNTIL)

_SCRIPT_OUTPUTS = {"completed-output": COMPLETED, "names-header": HEADER}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in _SCRIPT_OUTPUTS:
        sys.exit("usage: %s %s" % (sys.argv[0], " | ".join(_SCRIPT_OUTPUTS)))
    sys.stdout.buffer.write(_SCRIPT_OUTPUTS[sys.argv[1]])
