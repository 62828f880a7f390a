// Run-time errors: how any part of the program ends it because an operation
// failed. A raise never returns; the exception is caught only by the
// program's assembly (app/program.h), which writes the report and runs the
// termination path.
#pragma once

#include <cstdint>

namespace korvidal::errors {

// 16 bits: message class in the high byte, number in the low byte.
// Numbered run-time errors are class 0, so their code is the number.
using ErrorCode = std::uint16_t;

namespace error {
inline constexpr ErrorCode kIllegalFunctionCall = 5;
inline constexpr ErrorCode kOutOfMemory = 7;
inline constexpr ErrorCode kOutOfStringSpace = 14;
inline constexpr ErrorCode kDeviceTimeout = 24;
inline constexpr ErrorCode kDeviceFault = 25;
inline constexpr ErrorCode kOutOfPaper = 27;
inline constexpr ErrorCode kBadFileNameOrNumber = 52;
inline constexpr ErrorCode kFileNotFound = 53;
inline constexpr ErrorCode kBadFileMode = 54;
inline constexpr ErrorCode kFileAlreadyOpen = 55;
inline constexpr ErrorCode kDeviceIoError = 57;
inline constexpr ErrorCode kDiskFull = 61;
inline constexpr ErrorCode kInputPastEndOfFile = 62;
inline constexpr ErrorCode kBadFileName = 64;
inline constexpr ErrorCode kTooManyFiles = 67;
inline constexpr ErrorCode kDeviceUnavailable = 68;
inline constexpr ErrorCode kPermissionDenied = 70;
inline constexpr ErrorCode kDiskNotReady = 71;
inline constexpr ErrorCode kDiskMediaError = 72;
inline constexpr ErrorCode kPathFileAccessError = 75;
inline constexpr ErrorCode kPathNotFound = 76;
}  // namespace error

constexpr std::uint8_t message_class(ErrorCode code) { return static_cast<std::uint8_t>(code >> 8); }
constexpr std::uint8_t message_number(ErrorCode code) { return static_cast<std::uint8_t>(code & 0xFF); }

// The process's exit code when `first` is the first run-time error the run
// reported (0: none): the error's number, so a script can tell a failed
// run from a good one and see why it failed. Every error raised is a
// numbered one, so its number fits the exit code.
constexpr int exit_code_after(ErrorCode first) { return message_number(first); }

// Deliberately not derived from std::exception: no general handler anywhere
// can take a run-time error by accident.
class RunTimeError {
 public:
  explicit RunTimeError(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

[[noreturn]] inline void raise_run_time_error(ErrorCode code) { throw RunTimeError(code); }

}  // namespace korvidal::errors
