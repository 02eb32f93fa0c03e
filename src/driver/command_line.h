#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The program's arguments joined by single blanks, cut at a carriage
// return and trimmed, letter case as given.
std::string ArgumentText(int argument_count, const char* const* arguments);

// "CORVANE.CFG" unless "-C" names another file. The "-C" is found in the
// upper-case CommandText; the path keeps the case it was typed in for the
// lookup, and its upper-case form is what the console shows.
struct ConfigChoice {
  std::string path;
  std::string path_as_written;
  bool named_on_command_line = false;
};
ConfigChoice ConfigPathFrom(std::string_view argument_text);

// "--help" or "--version" as the one and only argument, which print and
// end without touching a file.
enum class InfoRequest { None, Help, Version };
InfoRequest InfoRequestFrom(int argument_count, const char* const* arguments);

}  // namespace corvane
