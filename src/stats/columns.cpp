#include "stats/columns.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/text.h"

namespace corvane {

namespace {

// Room for the decimal text of any 32-bit value.
constexpr std::size_t kLongestDecimal = 11;

}  // namespace

// Padding with blanks in front and keeping the last width characters.
char* PutAlignedRight(char* out, std::string_view text, std::size_t width) {
  const std::size_t kept = std::min(text.size(), width);
  std::memset(out, ' ', width - kept);
  std::memcpy(out + (width - kept), text.data() + (text.size() - kept), kept);
  return out + width;
}

char* PutCutFigureRight(char* out, std::int32_t value, std::string_view missing_text,
                        std::size_t width) {
  if (value == MissingNumber) return PutAlignedRight(out, missing_text, width);
  char digits[kLongestDecimal];
  const char* begin = PutDecimalBefore(std::end(digits), value);
  return PutAlignedRight(out, std::string_view(begin, std::end(digits)), width);
}

char* PutTwoDigits(char* out, std::int16_t value) {
  char digits[kLongestDecimal + 1];
  std::memset(digits, '0', sizeof digits);
  PutDecimalBefore(std::end(digits), value);
  std::memcpy(out, std::end(digits) - 2, 2);
  return out + 2;
}

// The plain forms, as the rules say them: blanks put in front of the text
// (or behind it), and the last (or first) width characters kept.
std::string AlignRight(std::string_view text, int width) {
  return RightText(BlankText(width) + std::string(text), width);
}

std::string AlignLeft(std::string_view text, int width) {
  return LeftText(std::string(text) + BlankText(width), width);
}

}  // namespace corvane
