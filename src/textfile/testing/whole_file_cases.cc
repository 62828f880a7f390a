/*
 * Turns the text of whole_files.txt into a WholeFileCases, read on first use and kept for later
 * calls. Each line goes through a LineParser, and its first word decides what must follow. A case
 * is open from its "case" line to its "result" line, and the lines between fill it in. Unless the
 * environment names the file, set_test_program_path() must be called before the first
 * whole_file_cases().
 */
#include "textfile/testing/whole_file_cases.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korvidal::textfile::testing {
namespace {

// Takes one line apart from the left: what a method reads is removed from `text_`, so the order of
// calls is the order on the line. It holds only a view, so the text must outlive it.
class LineParser {
 public:
  LineParser(std::string_view text, int number) : text_(text), number_(number) {}

  // Never returns, so the code after a failed check can rely on the condition.
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("whole_files.txt line " + std::to_string(number_) + ": " + what);
  }

  void skip_blanks() {
    while (!text_.empty() && (text_.front() == ' ' || text_.front() == '\t')) text_.remove_prefix(1);
  }

  bool at_end() {
    skip_blanks();
    return text_.empty();
  }

  std::string word() {
    skip_blanks();
    std::size_t end = 0;
    while (end < text_.size() && text_[end] != ' ' && text_[end] != '\t') ++end;
    // Blanks are skipped already, so an empty word means that the line is used up.
    if (end == 0) fail("a word is missing");
    std::string w(text_.substr(0, end));
    text_.remove_prefix(end);
    return w;
  }

  int number() {
    std::string w = word();
    for (char c : w) {
      // Checked first because std::stoi would take "12x" as 12 and would accept a sign.
      if (!std::isdigit(static_cast<unsigned char>(c))) fail("not a number: " + w);
    }
    return std::stoi(w);
  }

  std::string rest() {
    skip_blanks();
    std::string r(text_);
    text_ = {};
    return r;
  }

  // BYTES: quoted strings, each perhaps with a repeat count in front.
  std::string bytes() {
    // For example, 3*"ab" "c" gives abababc. The quote must follow the star directly, since
    // quoted() skips no blanks.
    std::string out;
    if (at_end()) fail("bytes are missing");
    while (!at_end()) {
      std::size_t count = 1;
      if (std::isdigit(static_cast<unsigned char>(text_.front()))) {
        std::size_t star = text_.find('*');
        if (star == std::string_view::npos) fail("a repeat count without *");
        count = std::stoul(std::string(text_.substr(0, star)));
        text_.remove_prefix(star + 1);
      }
      std::string one = quoted();
      for (std::size_t i = 0; i < count; ++i) out += one;
    }
    return out;
  }

 private:
  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads one string up to its first unescaped quote and leaves what follows in `text_` for
  // bytes().
  std::string quoted() {
    if (text_.empty() || text_.front() != '"') fail("a string must begin with a double quote");
    text_.remove_prefix(1);
    std::string out;
    for (;;) {
      if (text_.empty()) fail("a string without its closing quote");
      char c = text_.front();
      text_.remove_prefix(1);
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (text_.empty()) fail("a lone backslash");
      char e = text_.front();
      text_.remove_prefix(1);
      switch (e) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'x': {
          // The length is tested before either digit is read, so a line that ends early fails here
          // and is not read past its end.
          int high = text_.size() >= 2 ? hex_digit(text_[0]) : -1;
          int low = text_.size() >= 2 ? hex_digit(text_[1]) : -1;
          if (high < 0 || low < 0) fail("\\x needs two hex digits");
          // For \x1A this is 1 * 16 + 10 = 26.
          out += static_cast<char>(high * 16 + low);
          text_.remove_prefix(2);
          break;
        }
        default: fail(std::string("unknown escape \\") + e);
      }
    }
  }

  std::string_view text_;
  int number_;
};

}  // namespace

const ReportedStatement& WholeFileCases::statement(std::string_view name) const {
  for (const ReportedStatement& s : statements) {
    if (s.name == name) return s;
  }
  throw std::runtime_error("no statement " + std::string(name));
}

WholeFileCases parse_whole_file_cases(std::string_view text) {
  WholeFileCases all;
  // Points into `all.cases`. A case is added only while this is null, so the list never grows
  // under a pointer in use.
  WholeFileCase* open = nullptr;
  bool names_given = false;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is taken whole, which empties `text` and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineParser p(line, number);
    // at_end() is asked first, so front() is never called on an empty line. Only a "#" in the very
    // first column makes a comment.
    if (p.at_end() || line.front() == '#') continue;
    std::string keyword = p.word();
    if (keyword == "statement") {
      ReportedStatement s;
      s.name = p.word();
      s.location = static_cast<std::uint16_t>(std::stoul(p.word(), nullptr, 16));
      s.lines_shown = static_cast<std::size_t>(p.number());
      all.statements.push_back(s);
    } else if (keyword == "case") {
      if (open != nullptr) p.fail("the case before has no result");
      open = &all.cases.emplace_back();
      open->name = p.rest();
      names_given = false;
      if (open->name.empty()) p.fail("a case without a name");
    } else if (open == nullptr) {
      p.fail("\"" + keyword + "\" outside a case");
    } else if (keyword == "defs") {
      // Appends, so the bytes of a case may be spread over several "defs" lines.
      open->defs += p.bytes();
    } else if (keyword == "item") {
      open->reader.push_back("item [" + p.bytes() + "]");
    } else if (keyword == "more") {
      open->reader.push_back("more");
    } else if (keyword == "at-end") {
      open->reader.push_back("end");
    } else if (keyword == "item-fails") {
      open->reader.push_back("error " + std::to_string(p.number()));
    } else if (keyword == "warns") {
      open->warns = true;
    } else if (keyword == "names") {
      open->names += p.bytes();
      // A flag of its own, because a "names" line may rightly give an empty string.
      names_given = true;
    } else if (keyword == "result") {
      std::string how = p.word();
      if (how == "error") {
        open->error = p.number();
        if (p.word() != "at") p.fail("result error N at STATEMENT");
        open->statement = p.word();
        // Called only for its exception: the statement must be listed above the result that names
        // it.
        all.statement(open->statement);
      } else if (how != "converted") {
        p.fail("a result is converted or error N at STATEMENT");
      }
      if (!names_given) p.fail("the case gives no names line");
      open = nullptr;
    } else {
      p.fail("unknown statement " + keyword);
    }
    // Holds for every keyword, so a stray word is an error and not ignored.
    if (!p.at_end()) p.fail("more on the line than it takes");
  }
  if (open != nullptr) throw std::runtime_error("whole_files.txt: the last case has no result");
  return all;
}

namespace {

// A static inside a function exists from its first use, whatever the order in which other globals
// are set up.
std::string& test_program_path() {
  static std::string path;
  return path;
}

}  // namespace

void set_test_program_path(std::string_view path) { test_program_path() = std::string(path); }

std::string whole_file_cases_path() {
  const char* given = std::getenv("KORVIDAL_WHOLE_FILE_CASES");
  if (given != nullptr && *given != '\0') return given;
    // The folder part of the program's path; none means the current folder.
    // Windows takes either slash.
#if defined(_WIN32)
  constexpr const char* kSeparators = "/\\";
#else
  constexpr const char* kSeparators = "/";
#endif
  const std::string& program = test_program_path();
  const std::size_t slash = program.find_last_of(kSeparators);
  // "build/tests" gives "build/whole_files.txt"; a bare "tests" gives "whole_files.txt".
  return (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "whole_files.txt";
}

const WholeFileCases& whole_file_cases() {
  // If reading or parsing throws, the static stays unset and the next call tries again.
  static const WholeFileCases cases = [] {
    const std::string path = whole_file_cases_path();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      throw std::runtime_error("cannot read " + path +
                               " (the whole-file cases; name them with KORVIDAL_WHOLE_FILE_CASES=FILE)");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_whole_file_cases(text.str());
  }();
  return cases;
}

}  // namespace korvidal::textfile::testing
