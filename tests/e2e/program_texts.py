"""The program's fixed texts, read from the C++ sources that define them.

The title, the prompt, the progress and closing lines, the header lines of
NAMES.H, the message texts and the pieces of a run-time error report are
taken from src/app/texts.h, src/errors/message_table.cc and
src/errors/error_report.h, so that the tests and the program cannot drift
apart. The reading is loose: a name such as kTitle followed, before the end
of its declaration, by one or more adjacent string literals, whatever the
declared type. A text that cannot be found raises SourceTextMissing when
this module is imported, which fails every test that uses it.

Run as a script it writes one of the texts to standard output, for shell
checks: program_texts.py completed-output | names-header.
"""

import os
import re
import sys

SOURCE_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

TEXTS_SOURCE = "src/app/texts.h"
MESSAGES_SOURCE = "src/errors/message_table.cc"
REPORT_SOURCE = "src/errors/error_report.h"

# Message classes of message_table.cc: numbered errors, and the pieces of
# the report and of the exit prompt.
NUMBERED_ERROR_CLASS = 0x10
PIECE_CLASS = 0x80


class SourceTextMissing(Exception):
    """A fixed text the tests need is not where the C++ source keeps it."""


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

_ESCAPES = {"n": 10, "r": 13, "t": 9, "v": 11, "f": 12, "b": 8, "a": 7, "\\": 92, '"': 34, "'": 39, "?": 63}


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
    body = literal[literal.index('"') + 1:-1]
    out = bytearray()
    at = 0
    while at < len(body):
        character = body[at]
        if character != "\\":
            out += character.encode("latin-1")
            at += 1
            continue
        escape = body[at + 1]
        if escape in _ESCAPES:
            out.append(_ESCAPES[escape])
            at += 2
        elif escape == "x":
            digits = re.match(r"[0-9A-Fa-f]+", body[at + 2:]).group()
            out.append(int(digits, 16) & 0xFF)
            at += 2 + len(digits)
        elif escape in "01234567":
            digits = re.match(r"[0-7]{1,3}", body[at + 1:]).group()
            out.append(int(digits, 8) & 0xFF)
            at += 1 + len(digits)
        else:
            raise SourceTextMissing("unknown escape \\%s in %s" % (escape, literal))
    return bytes(out)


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


_texts = tokens(_read_source(TEXTS_SOURCE))
TITLE = required_literal(_texts, TEXTS_SOURCE, "kTitle")
PROMPT = required_literal(_texts, TEXTS_SOURCE, "kPrompt")
OPENING_DEFS = required_literal(_texts, TEXTS_SOURCE, "kOpeningDefinitions")
OPENING_NAMES = required_literal(_texts, TEXTS_SOURCE, "kOpeningNames")
CONVERTING = required_literal(_texts, TEXTS_SOURCE, "kConverting")
CLOSING_1 = required_literal(_texts, TEXTS_SOURCE, "kClosing1")
CLOSING_2 = required_literal(_texts, TEXTS_SOURCE, "kClosing2")
HEADER_1 = required_literal(_texts, TEXTS_SOURCE, "kHeader1")
HEADER_2 = required_literal(_texts, TEXTS_SOURCE, "kHeader2")
KEY_AWAITED = required_literal(_texts, TEXTS_SOURCE, "kKeyAwaited")
NAMES_UP_TO_DATE = required_literal(_texts, TEXTS_SOURCE, "kNamesUpToDate")
NAMES_MISSING = required_literal(_texts, TEXTS_SOURCE, "kNamesMissing")
NAMES_DIFFERS_FROM = required_literal(_texts, TEXTS_SOURCE, "kNamesDiffersFrom")
NAMES_DIFFERS_UNTIL = required_literal(_texts, TEXTS_SOURCE, "kNamesDiffersUntil")

MODULE_NAME = required_literal(tokens(_read_source(REPORT_SOURCE)), REPORT_SOURCE, "kModuleName")

_messages = table_entries(tokens(_read_source(MESSAGES_SOURCE)))
HIT_ANY_KEY = required_entry(_messages, MESSAGES_SOURCE, PIECE_CLASS, 7)
# "<text> in module KORVIDAL at address BBBB:LLLL": what follows the text
# of a numbered error up to the address.
REPORT_MIDDLE = (required_entry(_messages, MESSAGES_SOURCE, PIECE_CLASS, 8)
                 + required_entry(_messages, MESSAGES_SOURCE, PIECE_CLASS, 11)
                 + MODULE_NAME + required_entry(_messages, MESSAGES_SOURCE, PIECE_CLASS, 12))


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
    return required_entry(_messages, MESSAGES_SOURCE, NUMBERED_ERROR_CLASS, number)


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


def names_differ(line_number):
    """The line of a check that found NAMES.H differing from line_number on."""
    return lines(NAMES_DIFFERS_FROM + b"%d" % line_number + NAMES_DIFFERS_UNTIL)

_SCRIPT_OUTPUTS = {"completed-output": COMPLETED, "names-header": HEADER}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in _SCRIPT_OUTPUTS:
        sys.exit("usage: %s %s" % (sys.argv[0], " | ".join(_SCRIPT_OUTPUTS)))
    sys.stdout.buffer.write(_SCRIPT_OUTPUTS[sys.argv[1]])
