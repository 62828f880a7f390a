/*
 * Wraps the error code in a RunTimeError and throws it.
 */
#include "errors/run_time_error.h"

namespace korvidal::errors {

void raise_run_time_error(ErrorCode code) { throw RunTimeError(code); }

}  // namespace korvidal::errors
