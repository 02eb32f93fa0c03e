#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stats/session_record.h"

namespace corvane {

// A sum of one figure over sessions. Only figures of 0 or more count: a
// missing figure (-1) is not an amount, and neither is a negative one,
// which no mailer writes. Such a session is left out of the sum, and the
// sum says so.
struct FigureSum {
  std::int64_t sum = 0;
  std::int64_t counted = 0;
  std::int64_t left_out = 0;

  // Raises 6 when the sum would pass the 64-bit range.
  void Add(std::int32_t figure);
  void Add(const FigureSum& other);
  bool LeavesSomeOut() const { return left_out > 0; }
};

// The totals of a run of sessions: one day's, one system's, the whole log's.
// A session counts in or out by its direction; one before the log's first
// ring, no-dial or dialing line has none and counts as neither. binkd's
// failed sessions count among the sessions and on their own too; its calls
// that never connected count apart, as no session.
struct SessionTotals {
  std::int64_t sessions = 0;
  std::int64_t inbound = 0;
  std::int64_t outbound = 0;
  std::int64_t failed = 0;
  std::int64_t not_connected = 0;
  FigureSum received;
  FigureSum sent;
  FigureSum seconds;

  void Add(const SessionRecord& record);
  void AddCallNotConnected() { ++not_connected; }
  void Add(const SessionTotals& other);
  // Received and sent together, leaving out what either leaves out.
  FigureSum BytesMoved() const;
};

// binkd's failures in words, "2 failed," and "1 call not connected", each
// but the last followed by a comma; none where there are none, so that a
// Binkley log's totals read as they always have.
std::vector<std::string> FailureWords(const SessionTotals& totals);

// Hours, minutes and seconds as h:mm:ss, the hours in as many digits as
// they take; for a number of seconds of 0 or more.
std::string OnlineTimeText(std::int64_t seconds);

// The decimal digits of the sum, then "*" when it leaves some out, else a
// blank: the marker's column is always there, so that the digits of a
// column of sums stand one under the other. A sum that counted no figure at
// all is not 0 but missing: the missing text, cut to a row's figure width
// as a row cuts it, and a blank.
std::string SumWithMarker(const FigureSum& figure, std::string_view missing_text);
// The online time of a sum of seconds, shown the same way.
std::string OnlineTimeWithMarker(const FigureSum& seconds, std::string_view missing_text);

}  // namespace corvane
