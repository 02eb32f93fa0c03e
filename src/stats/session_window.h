#pragma once

#include <cstdint>
#include <string_view>

#include "stats/day_date.h"
#include "stats/session_record.h"

namespace corvane {

// What "DAYS n" puts in front of the report and the CSV: only the sessions
// whose day falls in the window go on. A day text without a date is outside
// every window. binkd's calls that never connected go on by the same rule.
class SessionWindow : public SessionSink {
 public:
  SessionWindow(DayWindow window, DayDate run_date, SessionSink& next)
      : window_(window), dating_(run_date), next_(next) {}

  void SessionEnded(const SessionRecord& record) override;
  void CallNotConnected(const UnconnectedCall& call) override;

  // The sessions that went on.
  std::uint64_t Kept() const { return kept_; }

 private:
  bool InWindow(std::string_view day);

  DayWindow window_;
  DayDating dating_;
  SessionSink& next_;
  std::uint64_t kept_ = 0;
};

}  // namespace corvane
