#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

inline bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The parts of a line in binkd's form: the clock as HH:MM:SS in digits,
// "[", the process id's digits, "] ", then the message. nullopt for any
// other line.
inline std::optional<Parts> Cut(std::string_view line) {
  if (!MayBeBinkdLine(line)) return std::nullopt;
  const char* clock = line.data() + kTimeOffset;
  if (clock[2] != ':' || clock[5] != ':') return std::nullopt;
  const auto two_digits = [clock](int at) {
    return IsDigit(clock[at]) && IsDigit(clock[at + 1])
               ? (clock[at] - '0') * 10 + clock[at + 1] - '0'
               : -1;
  };
  const int hours = two_digits(0);
  const int minutes = two_digits(3);
  const int seconds_past = two_digits(6);
  if (hours < 0 || minutes < 0 || seconds_past < 0) return std::nullopt;
  const std::int32_t seconds = hours * 3600 + minutes * 60 + seconds_past;
  std::uint64_t pid = 0;
  std::size_t at = kBracketOffset + 1;
  for (; at < line.size() && IsDigit(line[at]); ++at) {
    if (at - kBracketOffset > kMaxPidDigits) return std::nullopt;
    pid = pid * 10 + static_cast<std::uint64_t>(line[at] - '0');
  }
  if (at == kBracketOffset + 1 || pid > UINT32_MAX || line.substr(at, 2) != "] ") {
    return std::nullopt;
  }
  return Parts{line.substr(kDayOffset, kDayLength), line.substr(kTimeOffset, kTimeLength), seconds,
               static_cast<std::uint32_t>(pid), line.substr(at + 2)};
}

}  // namespace corvane::binkd_line
