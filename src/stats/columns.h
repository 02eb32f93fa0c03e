#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "stats/session_record.h"
#include "text/text_copy.h"

namespace corvane {

// The width of the received and sent columns, in the day's rows and the
// totals alike.
inline constexpr std::size_t kFigureWidth = 9;

// Report columns never widen: a text that is too long loses characters at
// its start (right-aligned) or at its end (left-aligned).
std::string AlignRight(std::string_view text, int width);
std::string AlignLeft(std::string_view text, int width);

// The same rules, written in place into a row whose room has been made:
// exactly width bytes, returning the end of what was written. A row built
// this way makes no temporary texts.
char* PutAlignedRight(char* out, std::string_view text, std::size_t width);

// Inline, so that a row's widths are constants.
inline char* PutAlignedLeft(char* out, std::string_view text, std::size_t width) {
  std::memset(out, ' ', width);
  PutText(out, text.substr(0, width));
  return out + width;
}

// Writes the decimal digits of the value, "-" in front of a negative one
// (the trimmed NumberText), so that they end just before end; returns
// where they begin. Two digits at a time, from a table of the pairs.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t value = 0; value < 100; ++value) {
    pairs[2 * value] = static_cast<char>('0' + value / 10);
    pairs[2 * value + 1] = static_cast<char>('0' + value % 10);
  }
  return pairs;
}();
inline char* PutDecimalBefore(char* end, std::int32_t value) {
  // Widened, so that the most negative value has a magnitude.
  auto magnitude =
      static_cast<std::uint32_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
  char* at = end;
  while (magnitude >= 100) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[2 * (magnitude % 100)], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[2 * magnitude], 2);
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--at = '-';
  return at;
}

// Whether the decimal text of the value, its sign included, has at most
// width characters.
inline bool FitsIn(std::int32_t value, std::size_t width) {
  constexpr std::array<std::int64_t, 11> kPowersOfTen = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};
  if (width == 0) return false;
  if (width >= kPowersOfTen.size()) return true;
  if (value >= 0) return value < kPowersOfTen[width];
  return -static_cast<std::int64_t>(value) < kPowersOfTen[width - 1];
}

// AlignRight of Int32OrMissing for the figures that need cutting or are
// missing.
char* PutCutFigureRight(char* out, std::int32_t value, std::string_view missing_text,
                        std::size_t width);

// The eight digits of a value below 10^8 as bytes in memory order, the
// leading zeros blank (the last digit stays). Each step splits every lane
// of the number into a lane of its high digits and one of its low digits,
// all lanes by one multiply: no branch on how many digits there are.
[[gnu::always_inline]] inline std::uint64_t EightDigitBytes(std::uint32_t value) {
  std::uint64_t lanes = value / 10000 | std::uint64_t{value % 10000} << 32;
  std::uint64_t high = ((lanes * 10486) >> 20) & 0x0000007F0000007F;  // each lane / 100
  lanes = high | (lanes - high * 100) << 16;
  high = ((lanes * 103) >> 10) & 0x000F000F000F000F;  // each lane / 10
  lanes = high | (lanes - high * 10) << 8;
  // The bytes in front of the first digit that is not 0, at most seven.
  const int leading = std::countr_zero(lanes | std::uint64_t{1} << 56) / 8;
  const std::uint64_t blanked = 0x1010101010101010 & ((std::uint64_t{1} << (8 * leading)) - 1);
  return lanes + 0x3030303030303030 - blanked;
}

// AlignRight of Int32OrMissing, written in place: digits that do not fit
// are the ones cut, as the rule cuts a text from its start. Inline, so that
// a row's widths are constants: the digits go straight into the row (formed
// elsewhere and copied in, their many small stores would make the copy
// wait).
[[gnu::always_inline]] inline char* PutFigureRight(char* out, std::int32_t value,
                                                   std::string_view missing_text,
                                                   std::size_t width) {
  if (value == MissingNumber || !FitsIn(value, width)) {
    return PutCutFigureRight(out, value, missing_text, width);
  }
  if (std::endian::native == std::endian::little && value >= 0 && value < 100000000) {
    // A wider column has blanks in front of the eight bytes; a narrower one
    // leaves out bytes in front, which are blanks since the value fits.
    const std::size_t kept = width < 8 ? width : 8;
    std::memset(out, ' ', width - kept);
    const std::uint64_t digits =
        EightDigitBytes(static_cast<std::uint32_t>(value)) >> (8 * (8 - kept));
    std::memcpy(out + (width - kept), &digits, kept);
    return out + width;
  }
  std::memset(out, ' ', width);
  PutDecimalBefore(out + width, value);
  return out + width;
}

// TwoDigits, written in place: exactly two bytes.
char* PutTwoDigits(char* out, std::int16_t value);

}  // namespace corvane
