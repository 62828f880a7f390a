// Keys handed back to a terminal's input queue at the end, for the shell,
// in front of the keys typed after them, and in order even when the user
// types on while they go back.
//
// The system takes a key back one byte at a time (TIOCSTI), each at the
// queue's end, and a byte the terminal delivers meanwhile lands among them.
// So the count of queued bytes is looked at after each byte typed back: it
// grows by exactly one while nothing else comes. When it grows by more, the
// queue is read back, what came in is told from the bytes typed back and
// put behind all of them, and the whole goes back again; until a round
// goes through with nothing new. What came in is told exactly except for
// the one byte whose typing it met: where what came in holds that same
// byte value and others too, the byte typed back is taken as the first of
// its value, so that a key typed within that one call may change places
// with one typed just after it (see docs/terminal.md). Once the queue is
// full, the rest is typed without looking: the system drops it, as it
// drops whatever the terminal delivers then.
//
// The work is made of async-signal-safe calls only (ioctl, read) on storage
// of its own, so that a signal handler may do it; the program's own code
// does it with the signals held off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace korvidal::host::posix {

// What a terminal's input queue holds at most; keys beyond it are lost.
inline constexpr std::size_t kInputQueueRoom = 4096;

// A terminal's input queue as the hand-back uses it.
class InputQueue {
 public:
  // Bytes queued, ready to be read; nothing where that cannot be told.
  virtual std::optional<std::size_t> queued() = 0;
  // One byte put at the queue's end as if typed; false when refused.
  virtual bool type(std::uint8_t byte) = 0;
  // Reads up to `into.size()` queued bytes; how many it read.
  virtual std::size_t read(std::span<std::uint8_t> into) = 0;

 protected:
  ~InputQueue() = default;
};

// Puts `keys` back at the front of the queue, followed by the bytes queued
// now and those that come in meanwhile, in the order they came. False when
// the queue refused a byte: what was typed back until then stays.
bool put_keys_back(InputQueue& queue, std::span<const std::uint8_t> keys);

// The same on the input queue of terminal `fd`, which must be in a
// non-canonical input mode without echo, as the program's raw mode is.
bool put_keys_back(int fd, std::span<const std::uint8_t> keys);

}  // namespace korvidal::host::posix
