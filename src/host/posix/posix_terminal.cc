#include "host/posix/posix_terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/posix/interrupted_calls.h"
#include "host/posix/keys_put_back.h"
#include "host/posix/process_terminal.h"
#include "host/posix/terminal_readiness.h"

namespace korvidal::host::posix {
using keys::AnswersInTime;
using keys::KeyDecoderSettings;
using keys::TerminalByteSource;
using keys::TerminalKeyBuffer;
namespace {

// How long start-up waits for the cursor answer before the first line. A
// terminal answers within a few milliseconds; only a terminal that does not
// answer at all, or answers late (over a slow link), makes start-up wait
// this long. Answers that come later, within the answer window, are taken
// out of the keys when they come.
constexpr int kCursorAnswerMilliseconds = 200;

bool terminal_type_takes_control_sequences() {
  const char* type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

// Whether descriptors `a` and `b` are open on one and the same terminal.
bool same_terminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (::isatty(a) != 1 || ::isatty(b) != 1) return false;
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) return false;
  return first.st_rdev == second.st_rdev;
}

// Whether the system lets the program put bytes back into the input queue
// of terminal `fd`: only of its controlling terminal, and some systems
// switch it off altogether; root may still do it.
bool input_injection_allowed(int fd) {
  if (::geteuid() == 0) return true;
  if (::tcgetsid(fd) != ::getsid(0)) return false;
  std::FILE* setting = std::fopen("/proc/sys/dev/tty/legacy_tiocsti", "r");
  if (setting == nullptr) return true;  // a system that has no such switch
  int enabled = std::fgetc(setting);
  std::fclose(setting);
  return enabled != '0';
}

using Arrival = TerminalByteSource::Arrival;

// The input queue of the keyboard's terminal.
class TerminalInputQueue final : public TerminalByteSource {
 public:
  explicit TerminalInputQueue(int fd) : fd_(fd), keys_can_go_back_(input_injection_allowed(fd)) {}

  std::size_t bytes_queued() override {
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) != 0 || queued < 0) return 0;
    return static_cast<std::size_t>(queued);
  }

  // Only in the terminal's foreground: in the background the program stops
  // until a shell gives it the terminal, and bytes that arrive meanwhile
  // were typed for that shell. Gone when no shell ever can.
  // A signal that interrupts the wait (a continue after `bg`, say) makes it
  // look again whether it still has the terminal.
  Arrival wait_for_input(int milliseconds) override {
    std::int64_t deadline = milliseconds_now() + milliseconds;
    for (;;) {
      if (!process_terminal.wait_for_foreground(fd_, SIGTTIN)) return Arrival::kGone;
      int left =
          milliseconds < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(deadline - milliseconds_now(), 0));
      switch (wait_until_readable(fd_, left)) {
        case Readiness::kReadable:
          if (in_foreground_of(fd_)) return Arrival::kMore;
          break;
        case Readiness::kHungUp: return Arrival::kGone;
        case Readiness::kTimedOut: return Arrival::kTimedOut;
        case Readiness::kInterrupted: break;
      }
    }
  }

  bool read_byte(std::uint8_t& byte) override {
    if (!process_terminal.wait_for_foreground(fd_, SIGTTIN)) return false;
    return retry_interrupted([&] { return ::read(fd_, &byte, 1); }) == 1;
  }

  void discard_queued() override {
    if (in_foreground_of(fd_)) ::tcflush(fd_, TCIFLUSH);
  }

  bool can_type_into() override { return in_foreground_of(fd_) && input_injection_allowed(fd_); }

  // With the signals held off: an end by a signal meanwhile would hand
  // back with the same storage.
  bool type_into(std::span<const std::uint8_t> bytes) override {
    SignalsHeldOff held_off;
    return put_keys_back(fd_, bytes);
  }

  std::int64_t milliseconds_now() override {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  }

  // Where the system will not take keys back, a signal has nothing to
  // give back either.
  void holding(std::span<const std::uint8_t> bytes) override {
    process_terminal.keys_held(keys_can_go_back_ ? bytes : std::span<const std::uint8_t>());
  }

 private:
  int fd_;
  bool keys_can_go_back_;
};

}  // namespace

void PosixTerminal::start() {
  if (started_) return;
  started_ = true;
  if (::isatty(STDOUT_FILENO) == 1 && terminal_type_takes_control_sequences()) screen_fd_ = STDOUT_FILENO;
  keyboard_ = find_keyboard();
  learn_size();
  // A run started in the background waits, stopped, for the terminal.
  int terminal = keyboard_.fd >= 0 ? keyboard_.fd : screen_fd_;
  if (terminal >= 0 && !process_terminal.wait_for_foreground(terminal, SIGTTOU)) {
    terminal_lost_ = true;
    learn_cursor();  // with no keyboard taken: the bottom row, as for a terminal that does not answer
    return;
  }
  if (!process_terminal.take(screen_fd_, keyboard_.fd) && keyboard_.opened) {
    ::close(keyboard_.fd);
    keyboard_ = KeyboardTerminal{};
  }
  if (keyboard_.fd >= 0) {
    bytes_ = std::make_unique<TerminalInputQueue>(keyboard_.fd);
    keys_ = std::make_unique<TerminalKeyBuffer>(
        *bytes_, KeyDecoderSettings{erase_character(process_terminal.found_modes())});
  }
  learn_cursor();
}

void PosixTerminal::learn_size() {
  winsize size{};
  int fd = ::isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : keyboard_.fd;
  if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry_.width = size.ws_col;
    geometry_.height = size.ws_row;
  }
}

// Asks the terminal where its cursor is and whether it is shown. A terminal
// that does not answer in time gets the cursor taken as on the bottom row,
// column 1: the first line then scrolls the area above the bottom row up by
// one, which never writes over anything wherever the cursor really was.
void PosixTerminal::learn_cursor() {
  geometry_.cursor_row = geometry_.height;
  geometry_.cursor_column = 1;
  if (screen_fd_ < 0 || !keys_ || !process_terminal.keyboard_raw()) return;
  write_all(screen_fd_, sequences::start_up_requests());
  keys_->requests_sent();
  take_cursor_from(keys_->await_cursor_answer(kCursorAnswerMilliseconds));
  note_cursor_visibility();
}

void PosixTerminal::take_cursor_from(const keys::AnswersInTime& answers) {
  if (!answers.cursor_position) return;
  geometry_.cursor_row = std::clamp(answers.cursor_position->first, 1, geometry_.height);
  geometry_.cursor_column = std::clamp(answers.cursor_position->second, 1, geometry_.width);
}

ScreenGeometry PosixTerminal::geometry() {
  if (screen_addressable() && !terminal_lost_) learn_cursor_after_stop();
  return geometry_;
}

// After a stop the shell has had the screen: the cursor is asked anew, and
// the answer awaited for the whole answer window, since the lines must not
// go over what the shell wrote. A terminal that has never answered the
// cursor request is not asked again: its cursor is taken as on the bottom
// row, as at start-up.
void PosixTerminal::learn_cursor_after_stop() {
  // A run continued in the background stops here, before the line is
  // made, until it has the terminal again.
  if (!process_terminal.wait_for_foreground(screen_fd_, SIGTTOU)) {
    terminal_lost_ = true;
    return;
  }
  if (process_terminal.cursor_position_known()) return;
  cursor_row_ = 0;
  geometry_.cursor_row = geometry_.height;
  geometry_.cursor_column = 1;
  if (keys_ && keys_->answers_cursor_requests() && process_terminal.keyboard_raw()) {
    flush();
    write_all(screen_fd_, sequences::cursor_requests());
    keys_->requests_sent();
    take_cursor_from(keys_->await_cursor_answer(keys::kAnswerWindowMilliseconds));
  }
}

// The cursor goes back hidden at the end when the terminal said it was
// hidden when asked, even where that answer came late.
void PosixTerminal::note_cursor_visibility() {
  if (!keys_ || keys_->cursor_was_hidden() == cursor_hidden_at_start_) return;
  cursor_hidden_at_start_ = keys_->cursor_was_hidden();
  process_terminal.cursor_hidden_at_start(cursor_hidden_at_start_);
}

// ---- screen ----

void PosixTerminal::change_screen_modes(const sequences::ScreenModes& wanted) {
  sequences::ScreenModes before = process_terminal.screen_modes();
  output_ += process_terminal.change_screen_modes(wanted);
  // A new scrolling area moves the cursor home.
  if (wanted.region_top != before.region_top || wanted.region_bottom != before.region_bottom) cursor_row_ = 0;
}

// Before the first byte that changes the screen: the console colours. The
// scrolling area is set by scroll_up() alone, for the terminal moves rows
// only there: every byte is written at a place of its own.
void PosixTerminal::begin_screen() {
  sequences::ScreenModes wanted = process_terminal.screen_modes();
  wanted.colours = true;
  change_screen_modes(wanted);
}

void PosixTerminal::move_cursor(int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  output_ += sequences::cursor_position(row, column);
  cursor_row_ = row;
  cursor_column_ = column;
}

void PosixTerminal::put_char(int row, int column, std::uint8_t byte) {
  begin_screen();
  move_cursor(row, column);
  output_ += static_cast<char>(byte);
  // After the last column the terminal holds its cursor there until the
  // next byte; a fresh position is sent before anything else is written.
  cursor_column_ = column < geometry_.width ? column + 1 : 0;
}

// Blank rows scroll in with the colours in force, so the console colours
// are set first (the terminal fills them with its current background).
void PosixTerminal::scroll_up(int top_row, int bottom_row) {
  begin_screen();
  sequences::ScreenModes wanted = process_terminal.screen_modes();
  wanted.region_top = top_row;
  wanted.region_bottom = bottom_row;
  change_screen_modes(wanted);
  move_cursor(bottom_row, 1);
  output_ += sequences::index();
}

void PosixTerminal::hide_cursor() {
  begin_screen();
  sequences::ScreenModes wanted = process_terminal.screen_modes();
  wanted.cursor_hidden = true;
  change_screen_modes(wanted);
}

void PosixTerminal::place_cursor(int row, int column) {
  begin_screen();
  move_cursor(row, std::min(column, geometry_.width));
  geometry_.cursor_row = row;
  geometry_.cursor_column = column;
}

// Nothing goes to the screen while the program is in the background: it
// waits, stopped, until it has the terminal again.
void PosixTerminal::flush() {
  if (output_.empty()) return;
  if (!terminal_lost_ && process_terminal.wait_for_foreground(screen_fd_, SIGTTOU)) {
    write_all(screen_fd_, output_);
  } else {
    terminal_lost_ = true;
  }
  output_.clear();
}

// Before the first such byte, the screen goes back to scrolling as a whole
// in the terminal's own colours (the cursor stays hidden, as the screen
// output left it); the bytes then appear at the cursor as any program's
// output does.
void PosixTerminal::write_direct(std::string_view bytes) {
  sequences::ScreenModes wanted = process_terminal.screen_modes();
  wanted.region_top = wanted.region_bottom = 0;
  wanted.colours = false;
  change_screen_modes(wanted);
  output_ += bytes;
  flush();
}

// ---- keyboard ----

bool PosixTerminal::wait_for_key_press() {
  flush();
  if (terminal_lost_) return false;
  if (!keys_) return true;
  keys_->wait_for_key_press();
  note_cursor_visibility();
  return !keys_->gone();
}

std::optional<KeyEntry> PosixTerminal::take_key() {
  if (!keys_) return std::nullopt;
  std::optional<KeyEntry> key = keys_->take_key();
  note_cursor_visibility();
  return key;
}

void PosixTerminal::discard_typed_ahead() {
  if (keys_) keys_->discard_typed_ahead();
}

void PosixTerminal::wait_and_discard_one_key() {
  if (!keys_) return;
  keys_->wait_and_discard_one_key();
  note_cursor_visibility();
}

// Standard error is used when it is the keyboard's terminal, so that a user
// who sends it elsewhere sends the notice with it.
void PosixTerminal::show_notice(std::string_view line) {
  if (!keys_ || terminal_lost_) return;
  int fd = same_terminal(STDERR_FILENO, keyboard_.fd) ? STDERR_FILENO : keyboard_.fd;
  if (process_terminal.wait_for_foreground(fd, SIGTTOU)) write_all(fd, line);
}

// ---- end ----

// Keys read and never taken go back into the terminal's input queue while
// echo is still off; then the terminal is put back and let go.
void PosixTerminal::put_back() {
  if (!started_) return;
  flush();
  if (keys_) keys_->hand_back();
  note_cursor_visibility();
  process_terminal.release();
  keys_.reset();
  bytes_.reset();
  if (keyboard_.opened) ::close(keyboard_.fd);
  keyboard_ = KeyboardTerminal{};
  started_ = false;
}

}  // namespace korvidal::host::posix
