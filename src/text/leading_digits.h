#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace corvane {

// A byte's value in each of a word's eight bytes.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101;

// The digits that eight bytes (in memory order, on a little-endian
// machine) begin with: how many, and their value. Each byte is tested and
// the digits are combined all at once, without a branch on how many there
// are.
struct LeadingDigits {
  std::size_t count;
  std::int32_t value;
};
inline LeadingDigits LeadingDigitsOf(std::uint64_t eight) {
  // A byte is a digit when its high half is 3 and its low half at most 9;
  // its byte of other is 0 exactly then.
  const std::uint64_t other = ((eight & 0xF0 * kEachByte) ^ 0x30 * kEachByte) |
                              (((eight & 0x0F * kEachByte) + 0x06 * kEachByte) & 0xF0 * kEachByte);
  // The high bit of every byte of other that is not 0.
  const std::uint64_t marks =
      (other | ((other & 0x7F * kEachByte) + 0x7F * kEachByte)) & 0x80 * kEachByte;
  const auto count = static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  if (count == 0) return {0, 0};
  // The digits moved to the top, so the bytes below them read as leading
  // zeros; then each pair of neighbours, the higher times ten (a hundred,
  // ten thousand) plus the lower, is made one at each step by a multiply:
  // pairs of digits, then fours, then all eight.
  constexpr std::uint64_t kJoinDigits = 10 << 8 | 1;
  constexpr std::uint64_t kJoinPairs = 100 << 16 | 1;
  constexpr std::uint64_t kJoinFours = std::uint64_t{10000} << 32 | 1;
  std::uint64_t digits = (eight << (8 * (8 - count))) & 0x0F * kEachByte;
  digits = (digits * kJoinDigits) >> 8;
  digits = ((digits & 0x00FF00FF00FF00FF) * kJoinPairs) >> 16;
  digits = ((digits & 0x0000FFFF0000FFFF) * kJoinFours) >> 32;
  return {count, static_cast<std::int32_t>(digits)};
}

}  // namespace corvane
