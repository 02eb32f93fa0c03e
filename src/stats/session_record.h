#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// Marks a figure the session had no line for; a real -1 in the log looks
// the same.
inline constexpr std::int32_t MissingNumber = -1;

// One session's values: gathered from the lines before the closing line,
// completed by the closing line itself.
struct SessionRecord {
  std::string Direction;
  std::string StartTime;
  std::int32_t Speed = MissingNumber;
  std::int32_t Received = MissingNumber;
  std::int32_t Sent = MissingNumber;
  std::string Day;
  std::string EndTime;
  std::int32_t Seconds = 0;
  std::string System;
  // The closing line's whole text after "SYSTEM: ", of which System is the
  // part before the first "@": where the address behind the "@" is found.
  std::string SystemText;
};

// Receives every completed session, once per closing line, in log order.
// The record is lent for the call only.
class SessionSink {
 public:
  virtual ~SessionSink() = default;
  virtual void SessionEnded(const SessionRecord& record) = 0;
};

}  // namespace corvane
