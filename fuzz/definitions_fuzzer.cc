// Arbitrary bytes as DEFS.CON, through the whole program on the in-memory
// host and through the definitions reader alone, with the properties that
// must hold for every input:
//   - no crash, leak or undefined behaviour (the sanitizers report those);
//   - every item is at most 32766 bytes;
//   - NAMES.H begins with the two header lines; every further line is "#"
//     and a define item, ending in CR LF; a CR LF inside a line comes only
//     from a quoted item;
//   - the program's NAMES.H is exactly the header and the define items that
//     the reader hands out, up to the stop marker or the end of data;
//   - the same input gives the same NAMES.H, screen output and exit code;
//   - the exit code is 0 when the items ended at the stop marker or the end
//     of data, else the number of the run-time error that ended them;
//   - reads that return fewer bytes than a block (any number from 1 up) give
//     the same items and the same ending as whole 512-byte blocks, and so do
//     the large requests that a regular file is read in;
//   - with a bad spot anywhere on the medium, the large requests give the
//     same items and the same error (or none) as 512-byte blocks;
//   - the reader notes a line feed without its carriage return exactly when
//     the bytes it took hold one, and the program then ends with the one
//     warning line on standard error, and otherwise writes nothing there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/memory_program.h"
#include "app/testing/program_output.h"
#include "errors/run_time_error.h"
#include "host/memory/memory_file_system.h"
#include "textfile/definitions_reader.h"

namespace {

using korvidal::host::memory::MemoryFileSystem;

using korvidal::app::testing::kNamesHeaders;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

bool begins_with(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

struct ProgramRun {
  int exit_code;
  std::string names;
  std::string screen;
  std::vector<std::string> standard_error;  // its lines
};

// The whole program, key "a" on a redirected standard input and no keyboard
// to wait for, as when it runs with no controlling terminal.
ProgramRun run_program(std::string_view defs) {
  korvidal::app::testing::MemoryProgram program;
  program.files.add_file("DEFS.CON", std::string(defs));
  int exit_code = program.run();
  check(program.files.open_handles() == 0, "every file closed at the end");
  check(program.files.exists("NAMES.H"), "NAMES.H made");
  return {exit_code, program.names(), program.standard.output, program.standard.error_lines};
}

// A check of `names` against what the conversion of `defs` would write.
int check_run(std::string_view defs, const std::string& names) {
  korvidal::app::testing::MemoryProgram program;
  program.files.add_file("DEFS.CON", std::string(defs));
  program.files.add_file("NAMES.H", names);
  int exit_code = program.run(korvidal::app::RunMode::kCheck);
  check(program.files.open_handles() == 0, "every file closed at the end of a check");
  check(program.files.contents("NAMES.H") == names, "a check leaves NAMES.H as it was");
  return exit_code;
}

struct Item {
  std::string text;
  bool quoted = false;  // its first byte after leading spaces was a double quote
};

struct ReaderRun {
  std::vector<Item> items;
  std::optional<korvidal::errors::ErrorCode> error;  // what ended the reading, if not the data
  std::size_t taken = 0;                             // bytes of DEFS.CON the reader took, from the first on
  bool bare_line_feed_seen = false;                  // as the reader tells it
};

// Where the next byte that the reader takes lies in DEFS.CON: what the file
// has handed out, less what still waits in the read buffer.
std::size_t next_offset(const korvidal::textfile::DefinitionsReader& reader, const MemoryFileSystem& files) {
  return files.bytes_read_from("DEFS.CON") - reader.bytes_waiting();
}

bool quoted_at(std::string_view defs, std::size_t offset) {
  while (offset < defs.size() && defs[offset] == ' ') ++offset;
  return offset < defs.size() && defs[offset] == '"';
}

// The driver's loop over the reader alone: items until the stop marker, the
// end of data or a run-time error. Reads return at most `read_limit` bytes
// (none: as many as asked for); a read that would deliver the byte at
// `bad_spot` fails.
ReaderRun read_items(std::string_view defs, std::optional<std::size_t> read_limit,
                     std::optional<std::size_t> bad_spot = std::nullopt) {
  MemoryFileSystem files;
  files.add_file("DEFS.CON", std::string(defs));
  if (read_limit) files.limit_read_size(*read_limit);
  if (bad_spot) files.fail_reads_at("DEFS.CON", *bad_spot, korvidal::host::FileCondition::kHardwareFault);
  korvidal::textfile::DefinitionsReader reader(files);
  ReaderRun run;
  try {
    reader.open("DEFS.CON");
    for (;;) {
      bool quoted = quoted_at(defs, next_offset(reader, files));
      Item item{{}, quoted};
      item.text = reader.read_item();
      run.items.push_back(item);
      if (begins_with(item.text, "// EOF")) break;
      if (reader.end_of_data_test()) break;
    }
  } catch (const korvidal::errors::RunTimeError& raised) {
    run.error = raised.code();
  }
  run.taken = next_offset(reader, files);
  run.bare_line_feed_seen = reader.bare_line_feed_seen();
  reader.close();
  return run;
}

// Whether the first `count` bytes hold a line feed with no carriage return
// right before it.
bool holds_bare_line_feed(std::string_view defs, std::size_t count) {
  for (std::size_t i = 0; i < count && i < defs.size(); ++i) {
    if (defs[i] == '\n' && (i == 0 || defs[i - 1] != '\r')) return true;
  }
  return false;
}

bool same_items(const ReaderRun& a, const ReaderRun& b) {
  if (a.error != b.error || a.items.size() != b.items.size()) return false;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    if (a.items[i].text != b.items[i].text) return false;
  }
  return true;
}

// NAMES.H as the items say it must be.
std::string expected_names(const ReaderRun& run) {
  std::string names(kNamesHeaders);
  for (const Item& item : run.items) {
    if (begins_with(item.text, "define")) names += "#" + item.text + "\r\n";
  }
  return names;
}

void check_names_lines(std::string_view names, const ReaderRun& run) {
  check(begins_with(names, kNamesHeaders), "NAMES.H begins with the two header lines");
  std::string_view rest = names.substr(kNamesHeaders.size());
  for (const Item& item : run.items) {
    if (!begins_with(item.text, "define")) continue;
    std::string line = "#" + item.text + "\r\n";
    check(begins_with(rest, line), "each further line is # and a define item");
    check(begins_with(line, "#define"), "each further line begins with #define");
    check(line.find("\r\n") == line.size() - 2 || item.quoted, "CR LF inside a line only from a quoted item");
    rest.remove_prefix(line.size());
  }
  check(rest.empty(), "nothing after the last define line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view defs(reinterpret_cast<const char*>(data), size);

  ReaderRun whole_blocks = read_items(defs, korvidal::textfile::kBlockSize);
  for (const Item& item : whole_blocks.items) {
    check(item.text.size() <= korvidal::textfile::kMaxGathered, "every item at most 32766 bytes");
  }

  // Short reads: one byte at a time, and a size that depends on the input
  // so that the fuzzer explores the block boundaries.
  std::size_t varied = 1 + (size * 131 + (size > 0 ? data[size / 2] : 0)) % 511;
  for (std::size_t limit : {std::size_t{1}, varied}) {
    ReaderRun short_reads = read_items(defs, limit);
    check(same_items(whole_blocks, short_reads), "short reads give the same items");
    check(short_reads.bare_line_feed_seen == whole_blocks.bare_line_feed_seen,
          "short reads note the same line feeds");
  }
  check(whole_blocks.bare_line_feed_seen == holds_bare_line_feed(defs, whole_blocks.taken),
        "a line feed without its carriage return is noted exactly when the bytes taken hold one");
  check(same_items(whole_blocks, read_items(defs, std::nullopt)), "large requests give the same items");
  if (size > 0) {
    std::size_t bad_spot = (size * 977 + data[0]) % size;
    check(same_items(read_items(defs, korvidal::textfile::kBlockSize, bad_spot),
                     read_items(defs, std::nullopt, bad_spot)),
          "a bad spot ends large requests as it ends 512-byte blocks");
  }

  ProgramRun first = run_program(defs);
  ProgramRun second = run_program(defs);
  check(first.names == second.names && first.screen == second.screen && first.exit_code == second.exit_code,
        "the same input gives the same output");
  check(first.exit_code == whole_blocks.error.value_or(0),
        "the exit code is 0, or the number of the error that ended the reading");
  check_names_lines(first.names, whole_blocks);
  check(first.names == expected_names(whole_blocks), "NAMES.H holds the header and the define items");
  check(first.standard_error.size() == (whole_blocks.bare_line_feed_seen ? 1U : 0U),
        "standard error holds the warning exactly when the reader noted a line feed");
  // A converted NAMES.H passes its check; one byte more fails it. A
  // failing conversion fails its check with the same error.
  check(check_run(defs, first.names) == first.exit_code, "a check of the NAMES.H just written passes");
  if (first.exit_code == 0) {
    check(check_run(defs, first.names + "#") == korvidal::app::kExitNamesOutOfDate,
          "a check of a NAMES.H with a byte more fails");
  }
  return 0;
}
