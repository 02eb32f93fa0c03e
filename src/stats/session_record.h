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
  // binkd's sessions only: "OK" or "failed", as the done line says; empty
  // for a Binkley session.
  std::string Status;
};

// A binkd session whose opening line is not in the log (the log starts in
// the middle of it) has neither a start time nor a duration: StartTime is
// empty and Seconds is MissingNumber. A Binkley session always has its
// seconds, whatever they are.
inline bool StartAndDurationMissing(const SessionRecord& record) {
  return !record.Status.empty() && record.Seconds == MissingNumber;
}

// A call binkd made that never connected ("connection to ... failed"):
// no session, so no row, but the totals count it.
struct UnconnectedCall {
  std::string Day;
  std::string System;
};

// Receives every completed session, once per closing line, in log order.
// The record is lent for the call only.
class SessionSink {
 public:
  virtual ~SessionSink() = default;
  virtual void SessionEnded(const SessionRecord& record) = 0;
  // Only the totals count these; every other sink passes them over. A
  // sink that hands sessions on hands these on too.
  virtual void CallNotConnected(const UnconnectedCall& /*call*/) {}
};

}  // namespace corvane
