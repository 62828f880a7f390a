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
//     the same items and the same ending as whole 512-byte blocks.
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
#include "textfile/open_files.h"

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
};

// The whole program, key "a" on a redirected standard input and no keyboard
// to wait for, as when it runs with no controlling terminal.
ProgramRun run_program(std::string_view defs) {
  korvidal::app::testing::MemoryProgram program;
  program.files.add_file("DEFS.CON", std::string(defs));
  int exit_code = program.run();
  check(program.files.open_handles() == 0, "every file closed at the end");
  check(program.files.exists("NAMES.H"), "NAMES.H made");
  return {exit_code, program.names(), program.standard.output};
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
// end of data or a run-time error. Reads return at most `read_limit` bytes.
ReaderRun read_items(std::string_view defs, std::size_t read_limit) {
  MemoryFileSystem files;
  files.add_file("DEFS.CON", std::string(defs));
  files.limit_read_size(read_limit);
  korvidal::textfile::DefinitionsReader reader(files);
  korvidal::textfile::OpenFiles open_files{&reader};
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
  open_files.close_all();
  return run;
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
    check(same_items(whole_blocks, read_items(defs, limit)), "short reads give the same items");
  }

  ProgramRun first = run_program(defs);
  ProgramRun second = run_program(defs);
  check(first.names == second.names && first.screen == second.screen && first.exit_code == second.exit_code,
        "the same input gives the same output");
  check(first.exit_code == whole_blocks.error.value_or(0),
        "the exit code is 0, or the number of the error that ended the reading");
  check_names_lines(first.names, whole_blocks);
  check(first.names == expected_names(whole_blocks), "NAMES.H holds the header and the define items");
  // A converted NAMES.H passes its check; one byte more fails it. A
  // failing conversion fails its check with the same error.
  check(check_run(defs, first.names) == first.exit_code, "a check of the NAMES.H just written passes");
  if (first.exit_code == 0) {
    check(check_run(defs, first.names + "#") == korvidal::app::kExitNamesOutOfDate,
          "a check of a NAMES.H with a byte more fails");
  }
  return 0;
}
