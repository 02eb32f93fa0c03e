#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/leading_digits.h"

namespace corvane::binkd_line {

// The columns of a binkd log line, counted from 0:
//   "+ 24 Dec 10:02:13 [4159] done (from 2:5020/2@fidonet, OK, ...)"
// the day in 2-7 and the time in 9-16 as a Binkley line has them (hours
// and minutes in 9-13), then the process id in brackets from 18 where a
// Binkley line has its tag, and the message after "] ". No Binkley line
// has "[" there, since its tag is "BINK".
inline constexpr std::size_t kDayOffset = 2;
inline constexpr std::size_t kDayLength = 6;
inline constexpr std::size_t kTimeOffset = 9;
inline constexpr std::size_t kTimeLength = 5;
inline constexpr std::size_t kClockLength = 8;  // HH:MM:SS
inline constexpr std::size_t kBracketOffset = 18;
// A process id of more digits is no binkd's.
inline constexpr std::size_t kMaxPidDigits = 10;

// The one test a Binkley line's fast path adds: the "[" where binkd puts it.
inline bool MayBeBinkdLine(std::string_view line) {
  return line.size() > kBracketOffset + 3 && line[kBracketOffset] == '[';
}

// A line in binkd's form, cut into its parts.
struct Parts {
  std::string_view day;    // "24 Dec"
  std::string_view time;   // "10:02", as the report shows it
  std::int32_t clock = 0;  // seconds since midnight, from HH:MM:SS
  std::uint32_t pid = 0;
  std::string_view message;
};

// Where the message would begin: after the "]" and blank that follow the
// "[" of column 19 within the digits a process id can have; npos when there
// are none. The digits themselves are looked at by CutAt, for the few lines
// whose message may matter: most lines are passed over on their first word.
inline std::size_t MessageAfterBracket(std::string_view line, std::size_t bracket) {
  constexpr std::size_t kFirstDigit = kBracketOffset + 1;
  if (bracket == std::string_view::npos || bracket == kFirstDigit || bracket + 1 >= line.size() ||
      line[bracket + 1] != ' ') {
    return std::string_view::npos;
  }
  return bracket + 2;
}
// For a line too short for the eight bytes at once, or a long process id.
[[gnu::cold, gnu::noinline]] inline std::size_t MessageOffsetByteByByte(std::string_view line) {
  constexpr std::size_t kFirstDigit = kBracketOffset + 1;
  const std::size_t end = std::min(line.size(), kFirstDigit + kMaxPidDigits + 1);
  return MessageAfterBracket(line, line.substr(0, end).find(']', kFirstDigit));
}
// MessageOffsetAfterTheBracket takes a line that MayBeBinkdLine has passed.
inline std::size_t MessageOffsetAfterTheBracket(std::string_view line) {
  constexpr std::size_t kFirstDigit = kBracketOffset + 1;
  if (line.size() < kFirstDigit + 8 || std::endian::native != std::endian::little) {
    return MessageOffsetByteByByte(line);
  }
  // The first "]" of eight bytes at once: a byte that is zero after the XOR
  // sets its high bit below, and no byte before the first one does.
  std::uint64_t eight;
  std::memcpy(&eight, line.data() + kFirstDigit, sizeof eight);
  const std::uint64_t zero_at_bracket = eight ^ (kEachByte * ']');
  const std::uint64_t found = (zero_at_bracket - kEachByte) & ~zero_at_bracket & (kEachByte << 7);
  if (found == 0) return MessageOffsetByteByByte(line);
  return MessageAfterBracket(line,
                             kFirstDigit + static_cast<std::size_t>(std::countr_zero(found)) / 8);
}
inline std::size_t MessageOffset(std::string_view line) {
  return MayBeBinkdLine(line) ? MessageOffsetAfterTheBracket(line) : std::string_view::npos;
}

// The process id's digits from column 20 as a number; false when they are
// not all digits or the number passes 32 bits. Up to eight digits are read
// at once.
inline bool ReadPid(std::string_view line, std::size_t digits, std::uint64_t& pid) {
  constexpr std::size_t kFirstDigit = kBracketOffset + 1;
  if (digits <= 8 && line.size() >= kFirstDigit + 8 && std::endian::native == std::endian::little) {
    std::uint64_t eight;
    std::memcpy(&eight, line.data() + kFirstDigit, sizeof eight);
    // The "]" after fewer than eight digits ends them.
    const LeadingDigits read = LeadingDigitsOf(eight);
    if (read.count != digits) return false;
    pid = static_cast<std::uint64_t>(read.value);
    return true;
  }
  bool not_a_digit = false;
  std::uint64_t number = 0;
  for (std::size_t at = kFirstDigit; at < kFirstDigit + digits; ++at) {
    const auto value = static_cast<unsigned>(line[at] - '0');
    not_a_digit = not_a_digit || value > 9;
    number = number * 10 + value;
  }
  pid = number;
  return !not_a_digit && number <= UINT32_MAX;
}

// The parts of a line in binkd's form: the clock as HH:MM:SS in digits,
// "[", the process id's digits, "] ", then the message. False for any other
// line, and the parts are then left as they were.
// CutAt takes the message's place as MessageOffset found it.
inline bool CutAt(std::string_view line, std::size_t message, Parts& parts) {
  const char* clock = line.data() + kTimeOffset;
  // Every digit checked at once, without a branch for each.
  const auto digit = [clock](int at) { return static_cast<unsigned>(clock[at] - '0'); };
  const unsigned digits[] = {digit(0), digit(1), digit(3), digit(4), digit(6), digit(7)};
  const bool all_digits = (digits[0] < 10) & (digits[1] < 10) & (digits[2] < 10) &
                          (digits[3] < 10) & (digits[4] < 10) & (digits[5] < 10);
  if (!all_digits || clock[2] != ':' || clock[5] != ':') return false;
  const auto seconds =
      static_cast<std::int32_t>((digits[0] * 10 + digits[1]) * 3600 +
                                (digits[2] * 10 + digits[3]) * 60 + digits[4] * 10 + digits[5]);
  const std::size_t pid_digits = message - 2 - (kBracketOffset + 1);
  if (pid_digits > kMaxPidDigits) return false;
  std::uint64_t pid = 0;
  if (!ReadPid(line, pid_digits, pid)) return false;
  parts.day = std::string_view(line.data() + kDayOffset, kDayLength);
  parts.time = std::string_view(clock, kTimeLength);
  parts.clock = seconds;
  parts.pid = static_cast<std::uint32_t>(pid);
  parts.message = std::string_view(line.data() + message, line.size() - message);
  return true;
}
inline bool Cut(std::string_view line, Parts& parts) {
  const std::size_t message = MessageOffset(line);
  return message != std::string_view::npos && CutAt(line, message, parts);
}

}  // namespace corvane::binkd_line
