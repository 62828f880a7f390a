#include "host/windows/windows_terminal.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <tuple>
#include <vector>

#include "host/windows/console_writes.h"
#include "host/windows/windows_standard_handles.h"

namespace korvidal::host::windows {
using keys::ConsoleKeyBuffer;
using keys::ConsoleRecordSource;
using keys::InputRecord;
using keys::KeyRecordFields;
namespace {

constexpr WORD kLightGreyOnBlack = 7;
constexpr int kIbmEnhancedKeyboard = 4;  // the 101/102-key keyboard

// Input modes switched off for the run: keys come as records, one by one,
// without echo, and Ctrl+C is a key like the others (the byte 3).
constexpr DWORD kCookedInputModes = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                    ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;

HANDLE open_console(const wchar_t* name) {
  HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

SHORT to_short(int value) { return static_cast<SHORT>(value); }

static_assert(sizeof(INPUT_RECORD) <= std::tuple_size_v<decltype(InputRecord::raw)>);

// The character of a key in the console's input code page, as the program
// reads keys: one byte, 0 for none.
std::uint8_t input_code_page_byte(WCHAR character, UINT code_page) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  char bytes[4] = {};
  int count = WideCharToMultiByte(code_page, 0, &character, 1, bytes, sizeof bytes, nullptr, nullptr);
  return count >= 1 ? static_cast<std::uint8_t>(bytes[0]) : 0;
}

KeyRecordFields fields_of(const KEY_EVENT_RECORD& key, UINT code_page) {
  KeyRecordFields fields;
  fields.key_down = key.bKeyDown != 0;
  fields.repeat_count = key.wRepeatCount;
  fields.virtual_key = key.wVirtualKeyCode;
  fields.scan_code = key.wVirtualScanCode;
  fields.character = input_code_page_byte(key.uChar.UnicodeChar, code_page);
  fields.control_state = key.dwControlKeyState;
  return fields;
}

// The records of the console input buffer. They are read as wide
// characters, so that those not used go back exactly as they came.
class ConsoleInputRecords final : public ConsoleRecordSource {
 public:
  explicit ConsoleInputRecords(HANDLE input) : input_(input) {
    code_page_ = GetConsoleCP();
    if (code_page_ == 0) code_page_ = GetOEMCP();
  }

  std::size_t records_queued() override {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &count)) return 0;
    return count;
  }

  bool read_record(InputRecord& record) override {
    INPUT_RECORD read{};
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, &read, 1, &count) || count != 1) return false;
    record.key.reset();
    if (read.EventType == KEY_EVENT) record.key = fields_of(read.Event.KeyEvent, code_page_);
    std::memcpy(record.raw.data(), &read, sizeof read);
    record.read_at = std::chrono::steady_clock::now();
    return true;
  }

  bool type_into(const std::vector<InputRecord>& records) override {
    std::vector<INPUT_RECORD> back(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      std::memcpy(&back[i], records[i].raw.data(), sizeof back[i]);
      if (back[i].EventType == KEY_EVENT && records[i].key) {
        back[i].Event.KeyEvent.wRepeatCount = records[i].key->repeat_count;
      }
    }
    std::size_t done = 0;
    while (done < back.size()) {
      DWORD written = 0;
      if (!WriteConsoleInputW(input_, back.data() + done, static_cast<DWORD>(back.size() - done), &written) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

 private:
  HANDLE input_;
  UINT code_page_ = 0;
};

// The terminal that has the console, for the ends that never reach
// put_back(): an exception nothing catches and std::terminate.
WindowsTerminal* console_owner = nullptr;
std::terminate_handler terminate_before = nullptr;

[[noreturn]] void restore_console_then_terminate() {
  if (console_owner != nullptr) console_owner->restore_console();
  if (terminate_before != nullptr) terminate_before();
  std::abort();
}

// Whether the console is a window that the system opened for this program
// alone and closes the moment it ends: no other process is attached to it
// (a command shell that started the program is), and it has a title. Wine
// gives a program started from a Linux terminal a console of its own too,
// but no key typed on that terminal reaches it; that console has no title,
// where a console window opened for a program (from Explorer, a shortcut,
// `start`) carries the program's path as its title.
bool console_of_its_own() {
  DWORD processes[2] = {};
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  // A title is at most 64 KB; a buffer that holds it whole is answered on
  // every version of the console.
  std::vector<wchar_t> title(32768, L'\0');
  return GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size())) != 0;
}

}  // namespace

WindowsTerminal::~WindowsTerminal() {
  put_back();
  if (input_ != nullptr) CloseHandle(input_);
  if (output_ != nullptr) CloseHandle(output_);
}

void WindowsTerminal::start() {
  if (started_) return;
  started_ = true;
  console_owner = this;
  terminate_before = std::set_terminate(restore_console_then_terminate);
  start_screen();
  start_keyboard();
}

void WindowsTerminal::start_screen() {
  output_ = open_console(L"CONOUT$");
  if (output_ == nullptr) return;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  const SMALL_RECT& window = info.srWindow;
  window_left_ = window.Left;
  window_top_ = window.Top;
  geometry_.width = window.Right - window.Left + 1;
  geometry_.height = window.Bottom - window.Top + 1;
  if (geometry_.width < 1 || geometry_.height < 1) return;
  // A cursor outside the window (the window was scrolled away from it) is
  // taken as the nearest cell inside.
  geometry_.cursor_row = std::clamp(info.dwCursorPosition.Y - window_top_ + 1, 1, geometry_.height);
  geometry_.cursor_column = std::clamp(info.dwCursorPosition.X - window_left_ + 1, 1, geometry_.width);
  CONSOLE_CURSOR_INFO cursor{};
  if (GetConsoleCursorInfo(output_, &cursor)) {
    cursor_saved_ = true;
    saved_cursor_size_ = cursor.dwSize;
    saved_cursor_visible_ = cursor.bVisible != 0;
  }
  screen_ = true;
}

void WindowsTerminal::start_keyboard() {
  input_ = open_console(L"CONIN$");
  if (input_ == nullptr) return;
  DWORD mode = 0;
  if (!GetConsoleMode(input_, &mode)) return;
  saved_input_mode_ = mode;
  input_mode_saved_ = true;
  SetConsoleMode(input_, mode & ~kCookedInputModes);
  records_ = std::make_unique<ConsoleInputRecords>(input_);
  keys_ = std::make_unique<ConsoleKeyBuffer>(*records_);
  keyboard_ = true;
  enhanced_ = GetKeyboardType(0) == kIbmEnhancedKeyboard;
}

void WindowsTerminal::put_char(int row, int column, std::uint8_t byte) {
  CHAR_INFO cell{};
  cell.Char.AsciiChar = static_cast<CHAR>(byte);
  cell.Attributes = kLightGreyOnBlack;
  SHORT x = to_short(window_left_ + column - 1);
  SHORT y = to_short(window_top_ + row - 1);
  SMALL_RECT area{x, y, x, y};
  WriteConsoleOutputA(output_, &cell, COORD{1, 1}, COORD{0, 0}, &area);
}

void WindowsTerminal::scroll_up(int top_row, int bottom_row) {
  SHORT left = to_short(window_left_);
  SHORT right = to_short(window_left_ + geometry_.width - 1);
  SHORT top = to_short(window_top_ + top_row - 1);
  SHORT bottom = to_short(window_top_ + bottom_row - 1);
  if (top == bottom) {
    blank_row(top);
    return;
  }
  // Rows top+1..bottom move onto top..bottom-1, over the top row, whose
  // contents are lost; the bottom row, left behind, is filled blank. The
  // block never reaches outside the window, so no row outside it moves.
  SMALL_RECT moved{left, to_short(top + 1), right, bottom};
  SMALL_RECT block{left, top, right, bottom};
  CHAR_INFO blank{};
  blank.Char.AsciiChar = ' ';
  blank.Attributes = kLightGreyOnBlack;
  ScrollConsoleScreenBufferA(output_, &moved, &block, COORD{left, top}, &blank);
}

void WindowsTerminal::blank_row(int buffer_row) {
  COORD start{to_short(window_left_), to_short(buffer_row)};
  auto cells = static_cast<DWORD>(geometry_.width);
  DWORD done = 0;
  FillConsoleOutputCharacterA(output_, ' ', cells, start, &done);
  FillConsoleOutputAttribute(output_, kLightGreyOnBlack, cells, start, &done);
}

void WindowsTerminal::hide_cursor() {
  if (!cursor_saved_) return;
  CONSOLE_CURSOR_INFO hidden{static_cast<DWORD>(saved_cursor_size_), FALSE};
  SetConsoleCursorInfo(output_, &hidden);
}

void WindowsTerminal::place_cursor(int row, int column) {
  // Column W+1 (a full row) has no cell of its own: the cursor stays on W.
  int x = window_left_ + std::min(column, geometry_.width) - 1;
  SetConsoleCursorPosition(output_, COORD{to_short(x), to_short(window_top_ + row - 1)});
  geometry_.cursor_row = row;
  geometry_.cursor_column = column;
}

void WindowsTerminal::write_direct(std::string_view bytes) {
  // Through the standard output handle, as the console's own output: the
  // console writes at its cursor and scrolls the whole buffer.
  write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

// A console whose input can no longer be read (its window or the session
// was closed) ends the wait as a terminal that hangs up does: no key can
// come any more.
bool WindowsTerminal::wait_for_key_press() {
  if (!keys_) return true;
  keys_->wait_for_key_press();
  return !keys_->gone();
}

std::optional<KeyEntry> WindowsTerminal::take_key() {
  if (!keys_) return std::nullopt;
  return keys_->take_key();
}

void WindowsTerminal::discard_typed_ahead() {
  if (keys_) keys_->discard_typed_ahead();
}

void WindowsTerminal::wait_and_discard_one_key() {
  if (keys_) keys_->wait_and_discard_one_key();
}

// Standard error when it is the console, otherwise the console's screen
// buffer itself.
void WindowsTerminal::show_notice(std::string_view line) {
  if (!keyboard_) return;
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (is_console_handle(error)) {
    write_all(error, line);
  } else if (output_ != nullptr) {
    write_all(output_, line);
  }
}

// Once, whichever end calls it first.
void WindowsTerminal::put_back() {
  if (!started_) return;
  started_ = false;
  // The keys typed ahead and not read go back to the console input, where
  // the program started next (the command shell) finds them.
  if (keys_) keys_->hand_back();
  restore_console();
  if (console_owner == this) {
    std::set_terminate(terminate_before);
    console_owner = nullptr;
  }
}

// The keys come as records for the wait, Ctrl+C among them. The keys typed
// before the line, the repeats of a key held since and a second press soon
// after the first do not close the window (wait_for_closing_key()).
void WindowsTerminal::hold_own_window(std::string_view text) {
  if (!keys_ || output_ == nullptr || !console_of_its_own()) return;
  write_all(output_, text);
  auto shown = std::chrono::steady_clock::now();
  SetConsoleMode(input_, static_cast<DWORD>(saved_input_mode_) & ~kCookedInputModes);
  keys_->wait_for_closing_key(shown);
  write_all(output_, "\r\n");
  SetConsoleMode(input_, static_cast<DWORD>(saved_input_mode_));
}

void WindowsTerminal::restore_console() {
  if (cursor_saved_) {
    CONSOLE_CURSOR_INFO shape{static_cast<DWORD>(saved_cursor_size_), saved_cursor_visible_ ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &shape);
  }
  if (input_mode_saved_) SetConsoleMode(input_, static_cast<DWORD>(saved_input_mode_));
}

}  // namespace korvidal::host::windows
