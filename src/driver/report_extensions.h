#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/settings.h"
#include "io/text_file.h"
#include "stats/daily_report.h"
#include "stats/day_date.h"
#include "stats/session_csv.h"
#include "stats/session_fan_out.h"
#include "stats/session_window.h"
#include "stats/totals_report.h"

namespace corvane {

// What the TOTALS, CSV and DAYS keywords add to a run. With none, it opens
// nothing and writes nothing, and the scan feeds the daily report alone.
class ReportExtensions {
 public:
  // Opens the CSV when one is named, after the report and before the
  // header copy, under the rules of the report. A CSV that names the
  // configuration, the header or the footer raises 55; one that names the
  // log or the report is refused by the open itself, since both are open.
  ReportExtensions(const Settings& settings, std::string_view config_path, DayDate run_date);

  // A dry run's stand-in: raises what the constructor would (with the log
  // open and the report checked), creating nothing.
  static void CheckCsv(const Settings& settings, std::string_view config_path);

  // The sink the scan feeds: the daily report itself when none is on. The
  // window of days stands in front of the report and the CSV alike.
  SessionSink& SinkFor(Channel report, DailyReport& daily_report);

  // With DAYS, the window the sessions were kept in when it kept none of
  // those the log gave.
  std::optional<DayWindow> EmptyWindow() const;

  // After the scan, before the footer: closes the CSV and writes the
  // closing totals.
  void FinishScan();

  // After "Output written to": names the CSV written.
  void ShowWrittenFiles() const;

 private:
  const Settings& settings_;
  DayDate run_date_;
  std::optional<DayWindow> window_;
  std::optional<Channel> csv_channel_;
  std::optional<TotalsReport> totals_;
  std::optional<SessionCsv> csv_;
  SessionFanOut fan_out_;
  std::optional<SessionWindow> window_filter_;
};

}  // namespace corvane
