#include "driver/error_trap.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/file_opening.h"
#include "io/console.h"
#include "io/descriptor.h"
#include "io/interruption.h"
#include "io/text_file.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

bool trap_armed = false;
bool trap_running = false;

// The fatal stop bypasses the console's line rule and writes raw bytes;
// like the console, it cannot fail.
void WriteRaw(std::string_view bytes) {
  static_cast<void>(WriteAll(ConsoleDescriptor(), bytes.data(), bytes.size()));
}

std::string ErrorAddressText(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(address >> 16),
                static_cast<unsigned>(address & 0xFFFFu));
  return text;
}

void WriteFatalLines(const RuntimeError& error) {
  std::string lines = "\nCORVANE ";
  lines += ": An *unrecoverable* error has occurred.  Please report this to\n";
  lines += "          Vestrane and quote error address - ";
  lines += ErrorAddressText(error.Address());
  lines += '\n';
  WriteRaw(lines);
}

// Every failed close has already closed its own file, so repeating the
// close reaches the remaining ones; each failure is reported once.
bool CloseRemainingFiles() {
  bool failed = false;
  for (;;) {
    try {
      CloseAllFiles();
      return failed;
    } catch (const RuntimeError& error) {
      WriteFatalLines(error);
      DiagnoseRuntimeError(error);
      failed = true;
    }
  }
}

// Ends the process by the noted signal itself, so the caller sees the run
// was killed.
[[noreturn]] void EndByNotedSignal() {
  const int signal_number = NotedInterruption();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
  std::_Exit(128 + signal_number);
}

// A failed run leaves a report that is also its header or footer as it
// was; every other file keeps what was formed. A signal while a close
// waits on a stalled reader ends the run by that signal.
void CloseFilesOfAFailedRun() {
  try {
    PutBackOldContents();
    CloseAllFiles();
  } catch (const RuntimeError& close_error) {
    if (close_error.Code() == ErrorCode::Interrupted) {
      LetSignalsEndTheProcess();
      static_cast<void>(CloseRemainingFiles());
      EndByNotedSignal();
    }
    FatalExit(close_error);
  }
}

// Stops as the trap does, what was formed written out and the report
// closed, then ends by the signal itself. Any further signal meanwhile
// ends the process at once.
[[noreturn]] void StopForSignal(const RuntimeError& error) {
  if (!trap_armed || trap_running) FatalExit(error);
  trap_running = true;
  LetSignalsEndTheProcess();
  WriteLine(kConsole, "! Interrupted");
  DiagnoseInterruption(NotedInterruption());
  CloseFilesOfAFailedRun();
  EndByNotedSignal();
}

}  // namespace

void ArmErrorTrap() { trap_armed = true; }

void ErrorTrap(const RuntimeError& error) {
  if (error.Code() == ErrorCode::Interrupted) StopForSignal(error);
  // The trap runs once: a failure while it reports or closes, or one before
  // it is armed, is the fatal stop's.
  if (!trap_armed || trap_running) FatalExit(error);
  trap_running = true;

  const std::string number = TrimLeft(NumberText(static_cast<std::int16_t>(error.Code())));
  WriteLine(kConsole, JoinText("! Runtime error: ", number));
  if (error.Code() == ErrorCode::FileNotFound) {
    WriteLine(kConsole, JoinText("! File: ", CurrentFileName()));
  }
  DiagnoseRuntimeError(error);
  CloseFilesOfAFailedRun();
  EndProgram(ExitStatus::RuntimeErrorTrapped);
}

void EndProgram(ExitStatus status) {
  if (CloseRemainingFiles()) status = ExitStatus::FatalStop;
  std::exit(static_cast<int>(status));
}

void FatalExit(const RuntimeError& error) {
  WriteFatalLines(error);
  DiagnoseRuntimeError(error);
  CloseRemainingFiles();
  std::exit(static_cast<int>(ExitStatus::FatalStop));
}

void FatalStartupExit(StartupFailure failure) {
  WriteRaw(failure == StartupFailure::OutOfMemory ? "\nOut of memory.\n"
                                                  : "\nRuntime initialisation error.\n");
  DiagnoseStartupFailure(failure);
  CloseRemainingFiles();
  std::exit(static_cast<int>(ExitStatus::FatalStop));
}

}  // namespace corvane
