#pragma once

#include <cstdint>
#include <string_view>

#include "stats/day_date.h"
#include "text/runtime_error.h"

namespace corvane {

// The lines on standard error, in the usual form "corvane: WHAT: REASON",
// written beside the console's own lines, never in their place. Their texts
// are one table, in diagnostics.cpp. A write that fails is dropped.

// The failure of a RuntimeError: the file concerned as written (with the
// directory a relative path was looked up in) and the reason in words.
void DiagnoseRuntimeError(const RuntimeError& error);

enum class ConfigProblem {
  UnrecognisedKeyword,
  UnrecognisedTotalsValue,
  BadDaysValue,
  LogPathMissing,
  ReportPathMissing,
};
// "corvane: night.cfg:3: unrecognised keyword FOOTR"; line 0 names no line.
void DiagnoseConfigProblem(std::string_view config_path, int line, ConfigProblem problem,
                           std::string_view detail = {});

enum class StartupFailure { OutOfMemory, InitialisationFailed };
void DiagnoseStartupFailure(StartupFailure failure);

void DiagnoseInterruption(int signal_number);

// A log that had lines but gave no session: the run goes on as it would.
void WarnNoSession(std::string_view log_path, std::uint64_t lines_read);
// A log whose sessions all fell outside the window of days.
void WarnNoSessionInWindow(std::string_view log_path, std::uint64_t sessions, DayWindow window);

// The two lines of the usage text, without a line end after the last.
std::string_view UsageSummary();

enum class UsageProblem { UnknownOption, DateMissing, BadDate };
// "corvane: WORD: PROBLEM" and the short usage text.
void DiagnoseUsage(UsageProblem problem, std::string_view word);

}  // namespace corvane
