// What the program's signal handlers may touch, as types. A handler sets
// and tests SignalFlag values only, which are lock-free atomics, the
// objects the language lets a handler share with the code it interrupted.
// It reads HeldOff values too, which the program's own code changes only
// while it holds every signal off (SignalsHeldOff), so that no handler
// ever sees one half changed. Nothing else of the program's state belongs
// to a handler.
#pragma once

#include <signal.h>

#include <atomic>
#include <type_traits>

namespace korvidal::host::posix {

// A flag that the signal handlers and the program's own code both set and
// test.
class SignalFlag {
 public:
  constexpr SignalFlag() = default;
  SignalFlag(const SignalFlag&) = delete;
  SignalFlag& operator=(const SignalFlag&) = delete;

  SignalFlag& operator=(bool set) {
    value_.store(set);
    return *this;
  }
  operator bool() const { return value_.load(); }

  // Sets the flag; whether it was set before.
  bool test_and_set() { return value_.exchange(true); }
  // Clears the flag; whether it was set before.
  bool test_and_clear() { return value_.exchange(false); }
  void clear() { value_.store(false); }

 private:
  std::atomic<bool> value_{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may touch lock-free atomics only");
};

// Every signal held off for as long as it lives, then the signal mask as
// it was.
class SignalsHeldOff {
 public:
  [[nodiscard]] SignalsHeldOff() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeldOff() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeldOff(const SignalsHeldOff&) = delete;
  SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

 private:
  sigset_t previous_{};
};

// A value that the signal handlers read and only the program's own code
// changes, and only with the signals held off: change() asks for the proof.
template <typename T>
class HeldOff {
  static_assert(std::is_trivially_copyable_v<T>, "a handler reads plain data only");

 public:
  constexpr HeldOff() = default;
  constexpr explicit HeldOff(const T& value) : value_(value) {}
  HeldOff(const HeldOff&) = delete;
  HeldOff& operator=(const HeldOff&) = delete;

  const T& get() const { return value_; }
  operator const T&() const { return value_; }
  T& change(const SignalsHeldOff&) { return value_; }
  T& change(const SignalsHeldOff&&) = delete;  // held off only for the one expression

 private:
  T value_{};
};

}  // namespace korvidal::host::posix
