#include "host/posix/posix_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/posix/cursor_report.h"
#include "host/posix/fatal_signal_put_back.h"
#include "host/posix/interrupted_calls.h"
#include "host/posix/terminal_key_decoder.h"

namespace korvidal::host::posix {
namespace {

// How long start-up waits for the answer to the cursor position request.
// A terminal answers within a few milliseconds; only a terminal that does
// not answer at all makes start-up wait this long.
constexpr int kCursorAnswerMilliseconds = 200;

// How long the key read waits for the rest of an escape sequence or of a
// UTF-8 character whose first bytes are there. A terminal sends a key's
// bytes together, so an Esc with nothing after it within this time is the
// Esc key itself.
constexpr int kRestOfKeyMilliseconds = 50;

// While keys are pending at a wait, how often it looks for a new one.
constexpr long kPendingLookNanoseconds = 10'000'000;

// Putting the screen back: save the cursor, scroll region back to the
// whole screen (which homes the cursor), cursor back where it was, colours
// reset, cursor shown. The cursor is wherever the last output left it,
// which need not be where the screen output placed it: error reports and
// the exit prompt go to the terminal by another path.
constexpr std::string_view kScreenPutBack = "\0337\033[r\0338\033[0m\033[?25h";

constexpr std::string_view kCursorRequest = "\033[6n";
constexpr std::string_view kConsoleColours = "\033[0;37;40m";
constexpr std::string_view kHideCursor = "\033[?25l";
constexpr std::string_view kIndex = "\033D";  // down a row; at the bottom margin the region scrolls

bool terminal_type_takes_control_sequences() {
  const char* type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

std::string cursor_position(int row, int column) {
  return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

PosixTerminal::~PosixTerminal() { put_back(); }

void PosixTerminal::start() {
  if (started_) return;
  started_ = true;
  if (::isatty(STDOUT_FILENO) == 1 && terminal_type_takes_control_sequences()) screen_fd_ = STDOUT_FILENO;
  keyboard_.find();
  FatalSignalPutBack::arm(screen_fd_, kScreenPutBack, keyboard_.fd(), keyboard_.modes_found());
  keyboard_.enter_raw();
  learn_size();
  learn_cursor();
}

void PosixTerminal::learn_size() {
  winsize size{};
  int fd = ::isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : keyboard_.fd();
  if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry_.width = size.ws_col;
    geometry_.height = size.ws_row;
  }
}

// Asks the terminal where its cursor is. Keys typed before the answer are
// kept, in order, in front of everything typed later. A terminal that does
// not answer in time gets the cursor taken as on the bottom row, column 1:
// the first line then scrolls the area above the bottom row up by one, which
// never writes over anything wherever the cursor really was.
void PosixTerminal::learn_cursor() {
  geometry_.cursor_row = geometry_.height;
  geometry_.cursor_column = 1;
  if (screen_fd_ < 0 || !keyboard_.raw()) return;
  write_all(screen_fd_, kCursorRequest);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorAnswerMilliseconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !keyboard_readable_within(static_cast<int>(left.count()))) return;
    int queued = std::max(keyboard_bytes_queued(), 1);
    for (int i = 0; i < queued; ++i) {
      if (!read_keyboard_byte()) return;
    }
    if (std::optional<CursorReport> report = find_cursor_report(held_keys_)) {
      auto from = held_keys_.begin() + static_cast<std::ptrdiff_t>(report->offset);
      held_keys_.erase(from, from + static_cast<std::ptrdiff_t>(report->length));
      geometry_.cursor_row = std::clamp(report->row, 1, geometry_.height);
      geometry_.cursor_column = std::clamp(report->column, 1, geometry_.width);
      return;
    }
  }
}

// ---- screen ----

// Before the first byte that changes the screen: the scrolling area above
// the bottom row and the console colours.
void PosixTerminal::begin_screen() {
  if (!screen_touched_) {
    screen_touched_ = true;
    FatalSignalPutBack::screen_touched();
  }
  if (region_top_ == 0) set_scroll_region(1, geometry_.height - 1);
  if (!colours_set_) {
    output_ += kConsoleColours;
    colours_set_ = true;
  }
}

void PosixTerminal::set_scroll_region(int top_row, int bottom_row) {
  if (top_row == region_top_ && bottom_row == region_bottom_) return;
  output_ += "\033[" + std::to_string(top_row) + ";" + std::to_string(bottom_row) + "r";
  region_top_ = top_row;
  region_bottom_ = bottom_row;
  cursor_row_ = 0;  // setting the region homes the cursor
}

void PosixTerminal::move_cursor(int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  output_ += cursor_position(row, column);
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
  set_scroll_region(top_row, bottom_row);
  move_cursor(bottom_row, 1);
  output_ += kIndex;
}

void PosixTerminal::hide_cursor() {
  begin_screen();
  output_ += kHideCursor;
}

void PosixTerminal::place_cursor(int row, int column) {
  begin_screen();
  move_cursor(row, std::min(column, geometry_.width));
}

void PosixTerminal::flush() {
  if (screen_fd_ >= 0) write_all(screen_fd_, output_);
  output_.clear();
}

void PosixTerminal::write_direct(std::string_view bytes) {
  flush();
  write_all(screen_fd_ >= 0 ? screen_fd_ : STDOUT_FILENO, bytes);
}

// ---- keyboard ----

int PosixTerminal::keyboard_bytes_queued() {
  int queued = 0;
  if (!keyboard_.present() || ::ioctl(keyboard_.fd(), FIONREAD, &queued) != 0) return 0;
  return queued;
}

bool PosixTerminal::keyboard_readable_within(int milliseconds) {
  if (!keyboard_.present()) return false;
  pollfd watch{keyboard_.fd(), POLLIN, 0};
  for (;;) {
    int ready = ::poll(&watch, 1, milliseconds);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

// One byte from the keyboard into the held keys; false when the terminal is
// gone (it is then given up, and no wait waits for it any more).
bool PosixTerminal::read_keyboard_byte() {
  std::uint8_t byte = 0;
  for (;;) {
    ssize_t n = ::read(keyboard_.fd(), &byte, 1);
    if (n == 1) {
      held_keys_.push_back(byte);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    keyboard_.lost();
    return false;
  }
}

// Input already queued when the wait begins does not end it: the queued
// bytes are counted, and the wait ends when the count grows. With nothing
// queued the wait sleeps in poll until input comes.
void PosixTerminal::wait_for_key_press() {
  flush();
  if (!keyboard_.present()) return;
  int queued_at_start = keyboard_bytes_queued();
  if (queued_at_start == 0) {
    pollfd watch{keyboard_.fd(), POLLIN, 0};
    while (::poll(&watch, 1, -1) < 0 && errno == EINTR) {
    }
    if (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) keyboard_.lost();
    return;
  }
  for (;;) {
    timespec pause{0, kPendingLookNanoseconds};
    ::nanosleep(&pause, nullptr);
    pollfd watch{keyboard_.fd(), POLLIN, 0};
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      keyboard_.lost();
      return;
    }
    if (keyboard_bytes_queued() > queued_at_start) return;
  }
}

// Takes the front key: held bytes first, then bytes from the terminal's
// queue one at a time, only as many as the key needs.
std::optional<KeyEntry> PosixTerminal::take_key() {
  if (!keyboard_.present()) return std::nullopt;
  if (held_keys_.empty() && (keyboard_bytes_queued() == 0 || !read_keyboard_byte())) return std::nullopt;
  KeyDecoderSettings settings{keyboard_.erase_character()};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRestOfKeyMilliseconds);
  for (;;) {
    std::optional<DecodedKey> key = decode_key(held_keys_, keyboard_.present(), settings);
    if (!key) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      bool more = keyboard_bytes_queued() > 0 ||
                  (left.count() > 0 && keyboard_readable_within(static_cast<int>(left.count())));
      if (!more || !read_keyboard_byte()) key = decode_key(held_keys_, false, settings);
    }
    if (key) {
      held_keys_.erase(held_keys_.begin(), held_keys_.begin() + static_cast<std::ptrdiff_t>(key->length));
      return key->entry;
    }
  }
}

void PosixTerminal::discard_typed_ahead() {
  held_keys_.clear();
  if (keyboard_.present()) ::tcflush(keyboard_.fd(), TCIFLUSH);
}

void PosixTerminal::wait_and_discard_one_key() {
  if (!keyboard_.present()) return;
  wait_for_key_press();
  take_key();
}

// ---- end ----

namespace {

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

}  // namespace

// Keys read while looking for the cursor answer and never taken go back
// into the terminal's input queue, in front of the keys typed after them,
// for whatever reads the terminal next: the queued keys are read first and
// everything is put back in order, while echo is still off. Where the
// system refuses that, the held keys are lost and the queue is left alone.
void PosixTerminal::hand_back_held_keys() {
  if (held_keys_.empty() || !keyboard_.present()) return;
  if (input_injection_allowed(keyboard_.fd())) {
    while (keyboard_bytes_queued() > 0 && read_keyboard_byte()) {
    }
    for (std::uint8_t byte : held_keys_) {
      char c = static_cast<char>(byte);
      if (!keyboard_.present() || ::ioctl(keyboard_.fd(), TIOCSTI, &c) != 0) break;
    }
  }
  held_keys_.clear();
}

void PosixTerminal::put_back() {
  if (!started_) return;
  flush();
  if (screen_touched_) write_all(screen_fd_, kScreenPutBack);
  screen_touched_ = false;
  colours_set_ = false;
  region_top_ = region_bottom_ = 0;
  cursor_row_ = 0;
  hand_back_held_keys();
  keyboard_.restore_modes();
  keyboard_.release();
  FatalSignalPutBack::disarm();
  started_ = false;
}

}  // namespace korvidal::host::posix
