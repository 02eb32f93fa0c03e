#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/diagnostics.h"
#include "stats/day_date.h"

namespace corvane {

// "--help" or "--version", which print and end without touching a file.
enum class InfoRequest { None, Help, Version };

struct UsageFailure {
  UsageProblem problem;
  std::string word;
};

// The options, taken out of the command line before the "-C" rule sees
// it, and the words left for that rule.
struct CommandOptions {
  InfoRequest info = InfoRequest::None;
  bool quiet = false;
  bool dry_run = false;
  std::optional<DayDate> today;
  // The first word that is no option, nor a "-C" form, nor the word
  // behind a "-C"; the run then ends as a usage error.
  std::optional<UsageFailure> usage_failure;
  std::vector<std::string> words;
};
CommandOptions CommandOptionsFrom(int argument_count, const char* const* arguments);

// The words joined by single blanks, cut at a carriage return and trimmed,
// letter case as given.
std::string ArgumentText(const std::vector<std::string>& words);

// "CORVANE.CFG" unless "-C" names another file. The "-C" is found in the
// upper-case CommandText; the path keeps the case it was typed in for the
// lookup, and its upper-case form is what the console shows.
struct ConfigChoice {
  std::string path;
  std::string path_as_written;
  bool named_on_command_line = false;
};
ConfigChoice ConfigPathFrom(std::string_view argument_text);

}  // namespace corvane
