#pragma once

#include "io/open_mode.h"
#include "io/paths.h"
#include "text/runtime_error.h"

namespace corvane {

// What the system's errno means to a sysop: one table per operation, since
// the same errno is a different failure when opening, reading or writing.
ErrorCode OpenFailureCode(int error, OpenMode mode, DirectoriesOnPath directories);
ErrorCode ReadFailureCode(int error);
ErrorCode WriteFailureCode(int error);

// Raise the code with the errno beside it, for the line on standard error.
// Inlined, so that the error records the failing call's place.
[[noreturn, gnu::always_inline]] inline void RaiseOpenFailure(int error, OpenMode mode,
                                                              DirectoriesOnPath directories) {
  throw RuntimeError(OpenFailureCode(error, mode, directories), {.system_error = error});
}
[[noreturn, gnu::always_inline]] inline void RaiseReadFailure(int error) {
  throw RuntimeError(ReadFailureCode(error), {.system_error = error});
}
[[noreturn, gnu::always_inline]] inline void RaiseWriteFailure(int error) {
  throw RuntimeError(WriteFailureCode(error), {.system_error = error});
}

}  // namespace corvane
