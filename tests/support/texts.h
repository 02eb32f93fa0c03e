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

// The lines of a DOS text, their ends left off; a last line without its
// end is kept as it is.
inline std::vector<std::string> CrlfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

// A status line as the console shows it: the mark in UTF-8, a LF at the end.
inline std::string StatusLine(std::string_view text) {
  return "\xE2\x96\xA0 " + std::string(text) + "\n";
}

}  // namespace corvane::testing
