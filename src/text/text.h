#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Texts are byte strings of code page 437; positions count from 1 and a
// position of 0 means "not found".
inline constexpr int kMaxTextLength = 32767;

int FindText(std::string_view text, std::string_view pattern);
std::string LeftText(std::string_view text, int count);
std::string RightText(std::string_view text, int count);
std::string MidText(std::string_view text, int start, int count);
std::string BlankText(int count);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string UpperText(std::string_view text);
std::string JoinText(std::string_view first, std::string_view second);

constexpr bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// Only a to z are letters; bytes from 128 up never change.
constexpr char UpperLetter(char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - ('a' - 'A')) : byte;
}

// The one case-blind comparison, for message words and file names alike:
// true when the text begins with the prefix, the case of a to z aside.
constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (UpperLetter(text[i]) != UpperLetter(prefix[i])) return false;
  }
  return true;
}

constexpr bool SameIgnoringCase(std::string_view first, std::string_view second) {
  return first.size() == second.size() && StartsWithIgnoringCase(first, second);
}

}  // namespace corvane
