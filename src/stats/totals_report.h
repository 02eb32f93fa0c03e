#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/text_file.h"
#include "stats/day_date.h"
#include "stats/session_record.h"
#include "stats/session_totals.h"
#include "stats/system_table.h"
#include "stats/traffic_chart.h"

namespace corvane {

// What "TOTALS ON" adds to the report: a totals row under each day's last
// row and, after the last day, the all-days block (the same totals over the
// whole log, the traffic chart and the table of remote systems). It hands
// every session on to the sink that writes the rows, so that a day's totals
// come before the next day's heading. With a window of days, the all-days
// block covers the window and its heading names the window's dates.
class TotalsReport : public SessionSink {
 public:
  TotalsReport(Channel report, SessionSink& rows, std::string missing_text,
               std::optional<DayWindow> window = std::nullopt)
      : report_(report), rows_(rows), missing_text_(std::move(missing_text)), window_(window) {}

  void SessionEnded(const SessionRecord& record) override;
  // Counted in its day's totals when that day has rows, and in the
  // all-days block and the systems table always.
  void CallNotConnected(const UnconnectedCall& call) override;

  // After the scan: the last day's totals and the all-days block; nothing
  // when the log held no session.
  void WriteClosingTotals();

 private:
  void WriteDayTotals();
  void WriteAllDays();
  void WriteLines(const std::vector<std::string>& lines);

  Channel report_;
  SessionSink& rows_;
  std::string missing_text_;
  std::optional<DayWindow> window_;
  std::string day_;
  SessionTotals day_totals_;
  // Calls not connected since the last day's rows, and their day.
  std::string pending_day_;
  std::int64_t pending_calls_ = 0;
  SessionTotals all_days_;
  TrafficChart chart_;
  SystemTable systems_;
};

// "  -- Statistics for all days --", with the window's dates when there is
// one.
std::string AllDaysHeading(const std::optional<DayWindow>& window);

// The totals row: the sessions, in and out, then the received and sent sums
// and the online time under their columns, each followed by its marker.
std::vector<std::string> TotalsRowLines(const SessionTotals& totals, std::string_view missing_text);

}  // namespace corvane
