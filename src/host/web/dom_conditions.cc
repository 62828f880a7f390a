#include "host/web/dom_conditions.h"

#include <array>
#include <utility>

namespace korvidal::host::web {
namespace {

using C = FileCondition;

constexpr std::array<std::pair<std::string_view, FileCondition>, 11> kConditions{{
    {"NotFoundError", C::kFileMissing},
    // The user or the browser refused the folder or the file.
    {"NotAllowedError", C::kAccessRefused},
    {"SecurityError", C::kAccessRefused},
    // A folder where a file is asked for, or the other way round.
    {"TypeMismatchError", C::kAccessRefused},
    {"InvalidModificationError", C::kAccessRefused},
    // Another writer holds the file.
    {"NoModificationAllowedError", C::kSharingConflict},
    // The origin's storage quota, or the disk under it, is full.
    {"QuotaExceededError", C::kNoRoom},
    // The page's own memory, where it keeps a file, is full.
    {"RangeError", C::kNoRoom},
    // The file changed or went away under the reader, or could not be read.
    {"NotReadableError", C::kHardwareFault},
    {"InvalidStateError", C::kHardwareFault},
    {"AbortError", C::kUnknown},
}};

}  // namespace

FileCondition condition_of_dom_error(std::string_view name) {
  for (const auto& [error, condition] : kConditions) {
    if (error == name) return condition;
  }
  return C::kUnknown;
}

}  // namespace korvidal::host::web
