#pragma once

#include <cstdint>

#include "stats/day_date.h"
#include "stats/session_record.h"

namespace corvane {

// What "DAYS n" puts in front of the report and the CSV: only the sessions
// whose day falls in the window go on. A day text without a date is outside
// every window.
class SessionWindow : public SessionSink {
 public:
  SessionWindow(DayWindow window, DayDate run_date, SessionSink& next)
      : window_(window), dating_(run_date), next_(next) {}

  void SessionEnded(const SessionRecord& record) override;

  // The sessions that went on.
  std::uint64_t Kept() const { return kept_; }

 private:
  DayWindow window_;
  DayDating dating_;
  SessionSink& next_;
  std::uint64_t kept_ = 0;
};

}  // namespace corvane
