#pragma once

#include <cstdint>

#include "driver/diagnostics.h"
#include "text/runtime_error.h"

namespace corvane {

// Scripts tell a failed run from a good one by these.
enum class ExitStatus : int {
  Normal = 0,
  ConfigurationErrors = 1,
  RuntimeErrorTrapped = 2,
  FatalStop = 3,
  // Kept for the table's sake: a stop before anything can be shown, which
  // Linux's loader never lets this program reach.
  SilentEarlyStop = 255,
  // A word on the command line that is no option: nothing was opened.
  UsageError = 64,
};

// From now on a RuntimeError ends the run through the trap.
void ArmErrorTrap();

// Reports the error (naming CurrentFileName for a missing file) on the
// console and standard error, closes all files and ends the program. A
// failure while it closes files ends in the fatal stop.
[[noreturn]] void ErrorTrap(const RuntimeError& error);

// The orderly end: closes what is still open and exits with the status.
[[noreturn]] void EndProgram(ExitStatus status);

// The stop for a failure the trap cannot take.
[[noreturn]] void FatalExit(const RuntimeError& error);
[[noreturn]] void FatalStartupExit(StartupFailure failure);

}  // namespace corvane
