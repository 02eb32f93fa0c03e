#pragma once

#include <string>
#include <string_view>

#include "text/text_file.h"

namespace corvane {

// The name of the file last being opened; the error trap names it when a
// file is missing.
extern std::string CurrentFileName;

// The one way a file the program reads is opened, so that CurrentFileName
// always names it.
Channel OpenForReading(std::string_view path);

// Copies every line of the file, unchanged, into the report.
void CopyIntoReport(std::string_view path, Channel report);

// The program's arguments joined by single blanks, cut at a carriage
// return, upper case and trimmed.
std::string CommandTextFrom(int argument_count, const char* const* arguments);

// "CORVANE.CFG" unless "-C" names another file; found tells whether it did.
struct ConfigChoice {
  std::string path;
  bool named_on_command_line = false;
};
ConfigChoice ConfigPathFrom(std::string_view command_text);

// The whole run; never returns.
[[noreturn]] void RunCorvane(int argument_count, const char* const* arguments);

}  // namespace corvane
