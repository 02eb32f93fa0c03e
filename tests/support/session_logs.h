#pragma once

#include <string>

namespace corvane::testing {

// The log lines of one complete session, numbered by index: a ring or a
// dialing line, a connect, an XFER line, the totals and the closing line.
std::string SessionLines(int index);

// A log of this many sessions; each adds a 69-byte row to the report. The
// day moves on every 150 sessions.
std::string SessionsLog(int sessions);

}  // namespace corvane::testing
