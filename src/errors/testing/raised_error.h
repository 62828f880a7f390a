// For tests: runs an operation and tells which run-time error it raised.
#pragma once

#include <optional>

#include "errors/run_time_error.h"

namespace korvidal::errors::testing {

// The code of the run-time error that `operation` raised, or nothing when it
// returned without one.
template <typename Operation>
std::optional<ErrorCode> raised_error(Operation&& operation) {
  try {
    operation();
  } catch (const RunTimeError& raised) {
    return raised.code();
  }
  return std::nullopt;
}

}  // namespace korvidal::errors::testing
