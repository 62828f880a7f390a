"""Bytes written with backslash escapes: the body of a C++ string literal, or
a string of tests/cases/whole_files.txt, which takes a stricter subset."""

import re

# The one-letter escapes of C and C++.
C_ESCAPES = {"n": 10, "r": 13, "t": 9, "v": 11, "f": 12, "b": 8, "a": 7, "\\": 92, '"': 34, "'": 39, "?": 63}


class EscapeError(ValueError):
    """An escape the rules in use do not take."""


def unescape(text, letters=C_ESCAPES, hex_digits=None, octal=True):
    """The bytes of text (a str of characters 0 to 255) with its escapes
    resolved: a backslash and one of the letters; \\x and hex digits,
    exactly hex_digits of them or, when None, as many as follow; and with
    octal a backslash and one to three octal digits. Anything else after a
    backslash raises EscapeError."""
    out = bytearray()
    at = 0
    while at < len(text):
        character = text[at]
        if character != "\\":
            out += character.encode("latin-1")
            at += 1
            continue
        escape = text[at + 1:at + 2]
        if escape == "x":
            digits = re.match(r"[0-9A-Fa-f]*", text[at + 2:] if hex_digits is None
                              else text[at + 2:at + 2 + hex_digits]).group()
            if not digits or (hex_digits is not None and len(digits) != hex_digits):
                raise EscapeError("\\x needs %s hex digits" % ("one or more" if hex_digits is None
                                                               else "exactly %d" % hex_digits))
            out.append(int(digits, 16) & 0xFF)
            at += 2 + len(digits)
        elif escape in letters:
            out.append(letters[escape])
            at += 2
        elif octal and escape and escape in "01234567":
            digits = re.match(r"[0-7]{1,3}", text[at + 1:]).group()
            out.append(int(digits, 8) & 0xFF)
            at += 1 + len(digits)
        else:
            raise EscapeError("unknown escape \\%s" % escape if escape else "a lone backslash at the end")
    return bytes(out)
