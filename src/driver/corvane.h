#pragma once

#include <string>
#include <string_view>

#include "io/text_file.h"

namespace corvane {

// Copies every line of the file, unchanged, into the report.
void CopyIntoReport(std::string_view path, Channel report);

// The program's arguments joined by single blanks, cut at a carriage
// return, upper case and trimmed.
std::string CommandTextFrom(int argument_count, const char* const* arguments);

// "CORVANE.CFG" unless "-C" names another file.
struct ConfigChoice {
  std::string path;
  bool named_on_command_line = false;
};
ConfigChoice ConfigPathFrom(std::string_view command_text);

// The whole run; never returns.
[[noreturn]] void RunCorvane(int argument_count, const char* const* arguments);

}  // namespace corvane
