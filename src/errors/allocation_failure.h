// How a failed allocation becomes a run-time error: 7 "Out of memory" in
// general, 14 "Out of string space" where an item's bytes are gathered.
#pragma once

#include <new>
#include <utility>

#include "errors/run_time_error.h"

namespace korvidal::errors {

// Runs `operation` and returns what it returns; when an allocation inside
// it fails (std::bad_alloc), raises run-time error `code` instead.
template <typename Operation>
decltype(auto) on_allocation_failure(ErrorCode code, Operation&& operation) {
  try {
    return std::forward<Operation>(operation)();
  } catch (const std::bad_alloc&) {
    raise_run_time_error(code);
  }
}

}  // namespace korvidal::errors
