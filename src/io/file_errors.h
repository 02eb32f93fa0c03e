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

}  // namespace corvane
