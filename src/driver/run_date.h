#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/day_date.h"

namespace corvane {

// The command line with "--today DATE" taken out: the program's name and
// the other arguments in their order, and the date's text if one was given.
struct DatedArguments {
  std::vector<const char*> arguments;
  std::optional<std::string> today_text;
  bool today_without_date = false;
};
DatedArguments TakeTodayOption(int argument_count, const char* const* arguments);

// The run's date: the one after "--today", otherwise today in local time.
// Nothing when "--today" is given without a date as YYYY-MM-DD.
std::optional<DayDate> RunDateOf(const DatedArguments& dated);

}  // namespace corvane
