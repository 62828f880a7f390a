"""The whole-file cases of tests/cases/whole_files.txt: DEFS.CON bytes in,
NAMES.H, standard output and exit code out. The data file tells its format.

Also a script: `whole_file_cases.py --write-seeds FOLDER` writes each case's
DEFS.CON bytes to a file of its own there (the fuzzer's seed corpus).
"""

import dataclasses
import os
import re
import sys

if not __package__:  # run as a script
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from tests.e2e.escaped_bytes import EscapeError, unescape  # noqa: E402

CASES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cases", "whole_files.txt")

# The escapes a string of the cases file takes: fewer than C's, \0 a byte
# of its own and \x with exactly two hex digits.
_ESCAPES = {"r": 13, "n": 10, "t": 9, "0": 0, '"': 34, "\\": 92}
_STRING = re.compile(r'\s*(?:(\d+)\*)?"((?:[^"\\]|\\.)*)"')


@dataclasses.dataclass(frozen=True)
class Statement:
    name: str
    location: int
    lines_shown: int  # message lines on standard output before the report


@dataclasses.dataclass
class Case:
    name: str
    defs: bytes = b""
    # What the driver's loop gets from the reader: ("item", bytes), ("more",),
    # ("end",) or ("error", N); empty when the case does not say.
    reader: list = dataclasses.field(default_factory=list)
    names: bytes = b""  # NAMES.H after the two header lines
    warns: bool = False  # the run ends with the warning about line ends
    error: int = None   # None: the conversion ran to its end
    statement: Statement = None


class CasesFileError(ValueError):
    pass


def _unescape(text, line_number):
    try:
        return unescape(text, _ESCAPES, hex_digits=2, octal=False)
    except EscapeError as error:
        raise CasesFileError("line %d: %s" % (line_number, error)) from None


def parse_bytes(text, line_number=0):
    """The bytes of a BYTES field: quoted strings, perhaps repeated."""
    out = b""
    position = 0
    text = text.rstrip()
    if not text:
        raise CasesFileError("line %d: bytes are missing" % line_number)
    while position < len(text):
        match = _STRING.match(text, position)
        if match is None:
            raise CasesFileError("line %d: not a string: %r" % (line_number, text[position:]))
        count = int(match.group(1)) if match.group(1) else 1
        out += _unescape(match.group(2), line_number) * count
        position = match.end()
    return out


def parse(text):
    """(statements by name, cases in order) from the text of the data file."""
    statements = {}
    cases = []
    case = None
    names_given = False
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        keyword, _, rest = stripped.partition(" ")
        rest = rest.strip()
        if keyword == "statement":
            name, location, lines_shown = rest.split()
            statements[name] = Statement(name, int(location, 16), int(lines_shown))
        elif keyword == "case":
            if case is not None:
                raise CasesFileError("line %d: the case before has no result" % number)
            case = Case(rest)
            names_given = False
        elif case is None:
            raise CasesFileError("line %d: %r outside a case" % (number, keyword))
        elif keyword == "defs":
            case.defs += parse_bytes(rest, number)
        elif keyword == "item":
            case.reader.append(("item", parse_bytes(rest, number)))
        elif keyword == "more":
            case.reader.append(("more",))
        elif keyword == "at-end":
            case.reader.append(("end",))
        elif keyword == "item-fails":
            case.reader.append(("error", int(rest)))
        elif keyword == "warns" and not rest:
            case.warns = True
        elif keyword == "names":
            case.names += parse_bytes(rest, number)
            names_given = True
        elif keyword == "result":
            words = rest.split()
            if words == ["converted"]:
                pass
            elif len(words) == 4 and words[0] == "error" and words[2] == "at" and words[3] in statements:
                case.error = int(words[1])
                case.statement = statements[words[3]]
            else:
                raise CasesFileError("line %d: a result is converted or error N at STATEMENT" % number)
            if not names_given:
                raise CasesFileError("line %d: the case gives no names line" % number)
            cases.append(case)
            case = None
        else:
            raise CasesFileError("line %d: unknown statement %r" % (number, keyword))
    if case is not None:
        raise CasesFileError("the last case has no result")
    return statements, cases


def load():
    with open(CASES_FILE, encoding="latin-1") as data:
        return parse(data.read())


def write_seeds(folder):
    """Each case's DEFS.CON bytes as a file of its own in folder."""
    os.makedirs(folder, exist_ok=True)
    _, cases = load()
    for number, case in enumerate(cases):
        slug = re.sub(r"[^a-z0-9]+", "-", case.name.lower()).strip("-")[:60]
        with open(os.path.join(folder, "%03d-%s" % (number, slug)), "wb") as seed:
            seed.write(case.defs)
    return len(cases)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--write-seeds":
        print("%d seeds written to %s" % (write_seeds(sys.argv[2]), sys.argv[2]))
    else:
        sys.exit(__doc__)
