#include "support/session_logs.h"

#include "support/texts.h"

namespace corvane::testing {

namespace {

std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

// The log lines of one complete session. The day moves on every 150
// sessions, so a long log has day headings as well as repeated column
// headings.
std::string SessionLines(int index) {
  const std::string stamp = "+ " + TwoDigits(1 + (index / 150) % 28) + " Mar " +
                            TwoDigits((index / 60) % 24) + ":" + TwoDigits(index % 60) + ":";
  const std::string opening = index % 2 == 0 ? "Ring" : "Dialing";
  return Crlf({
      stamp + "00 BINK " + opening,
      stamp + "05 BINK Connect 14400/ARQ",
      "  " + stamp.substr(2) + "10 XFER Checking inbound area",
      stamp + "40 BINK Received: 2/18432 Sent: 1/2048 CPS: 110 Total: 20480",
      stamp + "41 BINK Seconds: 41 System: 9:99/" + std::to_string(index) + "@9",
  });
}

// A log of this many sessions; each adds a 69-byte row to the report.
std::string SessionsLog(int sessions) {
  std::string log;
  for (int index = 0; index < sessions; ++index) log += SessionLines(index);
  return log;
}

}  // namespace corvane::testing
