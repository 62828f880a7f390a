"""program_texts reads the fixed texts from C++ declarations of any of the
usual shapes, and refuses loudly when a text is not there; escaped_bytes
resolves the escapes of a C++ literal and of the cases file, each by its
own rules."""

import unittest

from tests.e2e.escaped_bytes import C_ESCAPES, EscapeError, unescape
from tests.e2e.program_texts import (
    SourceTextMissing, named_literal, required_entry, required_literal, table_entries, tokens)
from tests.e2e.whole_file_cases import CasesFileError, parse_bytes


class NamedLiteralTest(unittest.TestCase):

    def test_declaration_shapes(self):
        # (C++ source, the text of kTitle)
        cases = [
            ('inline const std::string kTitle = "KORVIDAL - DEFS.CON";', b"KORVIDAL - DEFS.CON"),
            ('inline constexpr std::string_view kTitle = "abc";', b"abc"),
            ('inline constexpr std::string_view kTitle{"abc"};', b"abc"),
            ('constexpr char kTitle[] = "abc";', b"abc"),
            ('constexpr auto kTitle = std::string_view("abc");', b"abc"),
            ('using namespace std::literals;\nconstexpr auto kTitle = "abc"sv;', b"abc"),
            ('inline const std::string kTitle =\n    "split over "\n    "two literals";', b"split over two literals"),
            ('inline const std::string kTitle = "// not a comment";', b"// not a comment"),
            ('constexpr char kTitle[] = "tab\\there, quote \\", CR LF \\r\\n, \\x1a";',
             b'tab\there, quote ", CR LF \r\n, \x1a'),
            # A mention in a comment, or a longer name, is not the declaration.
            ('// kTitle = "wrong" in a comment\n/* kTitle "wrong" */\n'
             'constexpr char kTitleShort[] = "wrong";\nconstexpr char kTitle[] = "right";', b"right"),
        ]
        for source, text in cases:
            with self.subTest(source=source):
                self.assertEqual(named_literal(tokens(source), "kTitle"), text)

    def test_names_without_a_literal(self):
        for source in ("", "int kTitle = 5;", "std::string kTitle;\nconstexpr char kPrompt[] = \"x\";",
                       "f(kTitle, \"other\");"):
            with self.subTest(source=source):
                self.assertIsNone(named_literal(tokens(source), "kTitle"))


class TableEntriesTest(unittest.TestCase):

    def test_entries_of_either_shape(self):
        source = ('constexpr std::array kMessages = {\n'
                  '    Message{0x10, 53, "File not found"},\n'
                  '    {0x80, 12, " at address "},\n'
                  '    Message{0x9A, 2, "R6002\\r\\n- two "\n "lines\\r\\n"},\n'
                  '};\n'
                  '// Message{0x10, 99, "in a comment"}\n')
        self.assertEqual(table_entries(tokens(source)), {
            (0x10, 53): b"File not found",
            (0x80, 12): b" at address ",
            (0x9A, 2): b"R6002\r\n- two lines\r\n",
        })


class MissingTextTest(unittest.TestCase):

    def test_a_text_missing_from_the_source_is_an_error(self):
        with self.assertRaisesRegex(SourceTextMissing, "kTitle in src/app/texts.h"):
            required_literal(tokens('constexpr char kPrompt[] = "x";'), "src/app/texts.h", "kTitle")
        with self.assertRaisesRegex(SourceTextMissing, "0x10, 53.* in message_table.cc"):
            required_entry(table_entries(tokens('{0x10, 52, "Bad file name or number"}')), "message_table.cc",
                           0x10, 53)


class EscapesTest(unittest.TestCase):

    def test_the_same_escapes_by_the_rules_of_cpp_and_of_the_cases_file(self):
        # (the text between the quotes, its bytes in C++, in the cases file)
        cases = [
            (r"a\r\n\t\\\"", b'a\r\n\t\\"', b'a\r\n\t\\"'),
            (r"\01", b"\x01", b"\x001"),
            (r"\x414", b"\x14", b"A4"),
            (r"\x1a\x1A", b"\x1a\x1a", b"\x1a\x1a"),
            ("\xe9", b"\xe9", b"\xe9"),
        ]
        for text, in_cpp, in_cases in cases:
            with self.subTest(text=text):
                self.assertEqual(unescape(text, C_ESCAPES), in_cpp)
                self.assertEqual(parse_bytes('"%s"' % text), in_cases)

    def test_escapes_each_set_of_rules_refuses(self):
        for text in (r"\q", r"\x", "\\"):
            with self.subTest(text=text), self.assertRaises(EscapeError):
                unescape(text, C_ESCAPES)
        for text in (r"\v", r"\x4", r"\101"):
            with self.subTest(text=text), self.assertRaisesRegex(CasesFileError, "line 7: "):
                parse_bytes('"%s"' % text, 7)


if __name__ == "__main__":
    unittest.main()
