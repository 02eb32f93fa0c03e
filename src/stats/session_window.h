#pragma once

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

 private:
  DayWindow window_;
  DayDating dating_;
  SessionSink& next_;
};

}  // namespace corvane
