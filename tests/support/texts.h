#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

// Lines joined with the ends a DOS text file has.
inline std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A status line as the console shows it: the mark in UTF-8, a LF at the end.
inline std::string StatusLine(std::string_view text) {
  return "\xE2\x96\xA0 " + std::string(text) + "\n";
}

}  // namespace corvane::testing
