#pragma once

#include <cstddef>
#include <string_view>

namespace corvane::binkley_line {

// The columns of a Binkley log line, counted from 0:
//   "+ 05 Mar 21:14:03 BINK Connect 14400/ARQ"
// the day in 2-7, the time (hours and minutes) in 9-13, the tag in 18-21
// and the message from 23 on.
inline constexpr std::size_t kDayOffset = 2;
inline constexpr std::size_t kDayLength = 6;
inline constexpr std::size_t kTimeOffset = 9;
inline constexpr std::size_t kTimeLength = 5;
inline constexpr std::size_t kTagOffset = 18;
inline constexpr std::size_t kMessageOffset = 23;

// The tag of the mailer's own lines, compared byte for byte.
inline constexpr std::string_view kTag = "BINK";

}  // namespace corvane::binkley_line
