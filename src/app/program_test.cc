#include "app/program.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/statement_locations.h"
#include "app/testing/program_output.h"
#include "errors/error_report.h"
#include "app/testing/memory_program.h"
#include "host/host.h"

namespace korvidal::app {

using errors::ErrorCode;
namespace error = errors::error;
using errors::report_bytes;
namespace {

using app::testing::kAllLines;
using app::testing::kNamesHeaders;
using app::testing::kUpToConverting;
using app::testing::kUpToOpeningDefinitions;
using app::testing::kUpToPrompt;
using app::testing::shown;
using host::KeyEntry;
using testing::MemoryProgram;
namespace location = app::location;

const std::string kExitPrompt = "\r\nHit any key to return to system\r\n";
const KeyEntry kKeyA{'a', 0x1E};

// A program whose standard input and output are both the console: the key
// comes from the keyboard and the lines go to the screen.
void use_console(MemoryProgram& program, KeyEntry key = kKeyA) {
  program.standard.output_console = true;
  program.standard.input_console = true;
  program.standard.input.clear();
  program.terminal.keyboard = true;
  program.terminal.keys_during_wait.push_back(key);
}

// What went out as the system's own console output: through the terminal
// when the lines go to the screen, to standard output when it is redirected.
std::string direct_output(const MemoryProgram& program) {
  return program.standard.output + program.terminal.direct_output();
}

std::string report(const MemoryProgram& program, ErrorCode code, std::uint16_t statement) {
  return report_bytes(code, program.system.base, statement);
}

TEST(ProgramFrameTest, ErrorOnTheConsoleEndsWithTheExitPrompt) {
  MemoryProgram program;
  use_console(program);
  EXPECT_EQ(program.run(), 0);  // DEFS.CON is missing
  EXPECT_EQ(program.standard.output, "");
  EXPECT_EQ(direct_output(program), report(program, error::kFileNotFound, location::kOpenDefinitions) + kExitPrompt);
  EXPECT_EQ(program.system.pauses, 1);
  EXPECT_EQ(program.terminal.discards(), 1);
  EXPECT_EQ(program.terminal.waits(), 2);  // the key prompt, then the exit prompt
  EXPECT_TRUE(program.terminal.put_back_done());
  EXPECT_FALSE(program.system.taken_over);
  EXPECT_FALSE(program.files.exists("NAMES.H"));
}

TEST(ProgramFrameTest, ExitPromptOnlyAfterAnErrorWithNeitherHandleRedirected) {
  struct Case {
    const char* what;
    bool output_console;
    bool input_console;
    bool defs_present;
    char key;
    bool prompt;
  };
  const std::vector<Case> cases = {
      {"error, both on the console", true, true, false, 'a', true},
      {"error, standard input redirected", true, false, false, 'a', false},
      {"error, standard output redirected", false, true, false, 'a', false},
      {"error, both redirected", false, false, false, 'a', false},
      {"normal end on the console", true, true, true, 'a', false},
      {"quit with x on the console", true, true, false, 'x', false},
      {"quit with X on the console", true, true, false, 'X', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    if (c.defs_present) program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.standard.output_console = c.output_console;
    program.standard.input_console = c.input_console;
    program.standard.input = std::string(1, c.key);
    program.terminal.keyboard = true;
    // The key prompt always waits on the keyboard; the key itself comes
    // from the keyboard only when standard input is the console.
    program.terminal.keys_during_wait.push_back(c.input_console ? KeyEntry{static_cast<std::uint8_t>(c.key), 0x1E}
                                                                : KeyEntry{0, 0});
    EXPECT_EQ(program.run(), 0);
    const std::string out = direct_output(program);
    bool ends_with_prompt = out.size() >= kExitPrompt.size() &&
                            out.compare(out.size() - kExitPrompt.size(), kExitPrompt.size(), kExitPrompt) == 0;
    EXPECT_EQ(ends_with_prompt, c.prompt) << ::testing::PrintToString(out);
    EXPECT_EQ(program.system.pauses, c.prompt ? 1 : 0);
    EXPECT_EQ(program.terminal.discards(), c.prompt ? 1 : 0);
    EXPECT_EQ(program.terminal.waits(), c.prompt ? 2 : 1);
  }
}

TEST(ProgramFrameTest, FailureWhileClosingAfterAnErrorGivesASecondReportAtTheSameLocation) {
  for (bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "redirected");
    MemoryProgram program;
    if (console) use_console(program);
    program.system.base = 0xBEEF;
    program.files.add_file("DEFS.CON", "define A 1\r\n   ");  // 62 after the first item
    program.files.limit_space(10);                            // 61 when NAMES.H is written out
    EXPECT_EQ(program.run(), 0);
    std::string reports = "\r\nInput past end of file in module KORVIDAL at address BEEF:00A3\r\n"
                          "\r\nDisk full in module KORVIDAL at address BEEF:00A3\r\n";
    EXPECT_EQ(direct_output(program), console ? reports + kExitPrompt : shown(kUpToConverting) + reports);
    EXPECT_EQ(program.names(), kNamesHeaders.substr(0, 10));
    EXPECT_EQ(program.files.open_handles(), 0);
    EXPECT_EQ(program.terminal.discards(), console ? 1 : 0);
  }
}

TEST(ProgramFrameTest, FullDiskAtTheFinalWriteOutComesAfterTheClosingLines) {
  MemoryProgram program;
  use_console(program);
  program.files.add_file("DEFS.CON", "define A 1\r\n");
  program.files.limit_space(20);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(direct_output(program), report(program, error::kDiskFull, location::kNormalEnd) + kExitPrompt);
  EXPECT_EQ(program.terminal.row_text(8).substr(0, 32), "for LameDuke and my Vellumark TC");
  EXPECT_EQ(program.names(), kNamesHeaders.substr(0, 20));
}

TEST(ProgramFrameTest, No87EntryIsEchoedBeforeAnythingElse) {
  struct Case {
    std::optional<std::string> value;
    std::string echoed;
  };
  const std::vector<Case> cases = {
      {"  word", "word\r\n"},
      {"word", "word\r\n"},
      {"  two words ", "two words \r\n"},
      {"\tword", "\tword\r\n"},  // only spaces are skipped
      {"   ", ""},
      {"", ""},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(no entry)"));
    MemoryProgram program;
    if (c.value) program.system.environment["NO87"] = *c.value;
    program.standard.input = "x";
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, c.echoed + shown(kUpToPrompt));
  }
}

TEST(ProgramFrameTest, QuitKeyTouchesNoFile) {
  for (std::string key : {"x", "X", "xa"}) {
    SCOPED_TRACE(key);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.files.add_file("NAMES.H", "#define OLD 1\r\n");
    program.standard.input = key;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, shown(kUpToPrompt));
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_EQ(program.names(), "#define OLD 1\r\n");
  }
}

TEST(ProgramFrameTest, QuitKeyFromTheKeyboard) {
  for (std::uint8_t key : {std::uint8_t{'x'}, std::uint8_t{'X'}}) {
    SCOPED_TRACE(key);
    MemoryProgram program;
    use_console(program, KeyEntry{key, 0x2D});
    EXPECT_EQ(program.run(), 0);
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_EQ(program.standard.output, "");
  }
}

TEST(ProgramFrameTest, OtherKeysStartTheConversion) {
  for (const std::string& key : std::vector<std::string>{"y", " ", "\r", std::string(1, '\0'), "\xD8", "\x18"}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.standard.input = key;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, shown(kAllLines));
    EXPECT_EQ(program.names(), kNamesHeaders + "#define A 1\r\n");
  }
}

TEST(ProgramFrameTest, EndOfRedirectedInputIsANormalEndBeforeAnyFile) {
  for (bool output_console : {false, true}) {
    SCOPED_TRACE(output_console ? "output on the console" : "output redirected");
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.standard.input.clear();
    program.standard.output_console = output_console;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, output_console ? "" : shown(kUpToPrompt));
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_FALSE(program.files.exists("NAMES.H"));
    EXPECT_EQ(program.terminal.discards(), 0);  // no exit prompt
  }
}

// A keyboard that goes away during the key wait (a hang-up) ends the input
// like an empty redirected standard input, whichever is the key source.
TEST(ProgramFrameTest, KeyboardGoneDuringTheWaitIsANormalEndBeforeAnyFile) {
  for (bool input_console : {true, false}) {
    SCOPED_TRACE(input_console ? "key from the keyboard" : "key from standard input");
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    use_console(program);
    program.standard.input_console = input_console;
    program.standard.input = "a";
    program.terminal.pending_keys.push_back(kKeyA);
    program.terminal.hang_up_at_wait = true;
    EXPECT_EQ(program.run(), 0);
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_FALSE(program.files.exists("NAMES.H"));
    EXPECT_EQ(program.terminal.discards(), 0);  // no exit prompt
    EXPECT_TRUE(program.terminal.put_back_done());
  }
}

TEST(ProgramFrameTest, MissingDefsConReportIsTheLastOutputWhenRedirected) {
  MemoryProgram program;
  program.system.base = 0x0A1F;
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.standard.output,
            shown(kUpToOpeningDefinitions) + "\r\nFile not found in module KORVIDAL at address 0A1F:0047\r\n");
}

// A host that notes, in one list, the moments of the termination path that
// the user can tell apart: how much direct output there is at each write-out and
// close of NAMES.H, at the pause, the key discard and wait of the exit
// prompt, and when the terminal and the settings are put back.
class OrderRecordingHost {
 public:
  explicit OrderRecordingHost(MemoryProgram& program)
      : program_(program), files_(*this), terminal_(*this), system_(*this) {}

  int run() {
    host::Host host{files_, program_.standard, terminal_, system_};
    return run_program(host);
  }

  // Each event with the number of bytes standard output held at that moment.
  const std::vector<std::string>& events() const { return events_; }

 private:
  void note(const std::string& what) {
    events_.push_back(what + " @" + std::to_string(direct_output(program_).size()));
  }

  class Files final : public host::FileSystem {
   public:
    explicit Files(OrderRecordingHost& owner) : owner_(owner), real_(owner.program_.files) {}
    std::optional<std::string> current_directory() override { return real_.current_directory(); }
    std::vector<std::string> current_directory_entries() override { return real_.current_directory_entries(); }
    std::optional<host::FileIdentity> identify(const std::string& name) override { return real_.identify(name); }
    host::FileOpen open_for_reading(const std::string& name) override { return real_.open_for_reading(name); }
    host::FileOpen open_for_writing(const std::string& name) override {
      host::FileOpen opened = real_.open_for_writing(name);
      if (opened.ok()) names_handle_ = opened.handle;
      return opened;
    }
    host::FileCondition create_empty(const std::string& name) override { return real_.create_empty(name); }
    host::BlockRead read_block(host::FileHandle handle, std::span<std::uint8_t> into) override {
      return real_.read_block(handle, into);
    }
    host::BlockWrite write_block(host::FileHandle handle, std::span<const std::uint8_t> bytes) override {
      owner_.note("write " + std::to_string(bytes.size()));
      return real_.write_block(handle, bytes);
    }
    host::FileCondition cut_to_zero(host::FileHandle handle) override { return real_.cut_to_zero(handle); }
    host::FileCondition close(host::FileHandle handle) override {
      if (handle == names_handle_) owner_.note("close NAMES.H");
      return real_.close(handle);
    }

   private:
    OrderRecordingHost& owner_;
    host::memory::MemoryFileSystem& real_;
    host::FileHandle names_handle_ = host::kNoHandle;
  };

  class Screen final : public host::Terminal {
   public:
    explicit Screen(OrderRecordingHost& owner) : owner_(owner), real_(owner.program_.terminal) {}
    void start() override { real_.start(); }
    bool screen_addressable() override { return real_.screen_addressable(); }
    host::ScreenGeometry geometry() override { return real_.geometry(); }
    void put_char(int row, int column, std::uint8_t byte) override { real_.put_char(row, column, byte); }
    void scroll_up(int top_row, int bottom_row) override { real_.scroll_up(top_row, bottom_row); }
    void hide_cursor() override { real_.hide_cursor(); }
    void place_cursor(int row, int column) override { real_.place_cursor(row, column); }
    void flush() override { real_.flush(); }
    void write_direct(std::string_view bytes) override { real_.write_direct(bytes); }
    bool keyboard_present() override { return real_.keyboard_present(); }
    bool wait_for_key_press() override { return real_.wait_for_key_press(); }
    std::optional<KeyEntry> take_key() override { return real_.take_key(); }
    bool enhanced_keyboard() override { return real_.enhanced_keyboard(); }
    void discard_typed_ahead() override {
      owner_.note("discard keys");
      real_.discard_typed_ahead();
    }
    void wait_and_discard_one_key() override {
      owner_.note("wait for a key");
      real_.wait_and_discard_one_key();
    }
    void put_back() override {
      owner_.note("terminal put back");
      real_.put_back();
    }

   private:
    OrderRecordingHost& owner_;
    host::memory::MemoryTerminal& real_;
  };

  class System final : public host::SystemServices {
   public:
    explicit System(OrderRecordingHost& owner) : owner_(owner), real_(owner.program_.system) {}
    std::optional<std::string> environment_value(const std::string& name) override {
      return real_.environment_value(name);
    }
    void take_over_settings() override { real_.take_over_settings(); }
    void put_back_settings() override {
      owner_.note("settings put back");
      real_.put_back_settings();
    }
    void pause_briefly() override {
      owner_.note("pause");
      real_.pause_briefly();
    }
    std::uint16_t load_base() override { return real_.load_base(); }

   private:
    OrderRecordingHost& owner_;
    host::memory::MemorySystemServices& real_;
  };

  MemoryProgram& program_;
  std::vector<std::string> events_;
  Files files_;
  Screen terminal_;
  System system_;
};

std::string at(const std::string& what, std::size_t output_bytes) {
  return what + " @" + std::to_string(output_bytes);
}

TEST(ProgramFrameTest, NormalEndWritesNamesHOutAfterTheClosingLines) {
  MemoryProgram program;
  program.files.add_file("DEFS.CON", "define A 1\r\n");
  OrderRecordingHost recording(program);
  EXPECT_EQ(recording.run(), 0);
  std::size_t all = shown(kAllLines).size();
  EXPECT_EQ(recording.events(), (std::vector<std::string>{at("write 134", all), at("close NAMES.H", all),
                                                          at("terminal put back", all),
                                                          at("settings put back", all)}));
}

TEST(ProgramFrameTest, AfterAnErrorTheReportComesFirstThenTheCloseThenTheExitPrompt) {
  MemoryProgram program;
  use_console(program);
  program.files.add_file("DEFS.CON", "define A 1\r\n  ");  // 62 after the first item
  OrderRecordingHost recording(program);
  EXPECT_EQ(recording.run(), 0);
  std::size_t report_end = report(program, error::kInputPastEndOfFile, location::kReadItem).size();
  std::size_t prompt_shown = report_end + kExitPrompt.size() - 2;  // all but its last line end
  std::size_t prompt_end = report_end + kExitPrompt.size();
  EXPECT_EQ(recording.events(),
            (std::vector<std::string>{at("write 134", report_end), at("close NAMES.H", report_end),
                                      at("pause", prompt_shown), at("discard keys", prompt_shown),
                                      at("wait for a key", prompt_shown), at("terminal put back", prompt_end),
                                      at("settings put back", prompt_end)}));
  EXPECT_EQ(program.names(), kNamesHeaders + "#define A 1\r\n");
}

}  // namespace
}  // namespace korvidal::app
