#include "driver/report_extensions.h"

#include "driver/file_opening.h"
#include "io/console.h"
#include "io/opening.h"
#include "text/runtime_error.h"
#include "text/text.h"

namespace corvane {

namespace {

// The files a run reads are never written over, the CSV included.
void RequireNotTheSameFile(std::string_view csv_path, std::string_view other_path) {
  if (!other_path.empty() && NameTheSameFile(csv_path, other_path)) {
    throw RuntimeError(ErrorCode::FileAlreadyOpen);
  }
}

}  // namespace

ReportExtensions::ReportExtensions(const Settings& settings, std::string_view config_path,
                                   DayDate run_date)
    : settings_(settings), run_date_(run_date) {
  if (settings.Days > 0) window_ = WindowOfDays(run_date, settings.Days);
  if (settings.CsvPath.empty()) return;
  for (const std::string_view other : {config_path, std::string_view(settings.HeaderPathAsWritten),
                                       std::string_view(settings.FooterPathAsWritten)}) {
    RequireNotTheSameFile(settings.CsvPathAsWritten, other);
  }
  csv_channel_ = OpenForWriting(settings.CsvPathAsWritten);
}

SessionSink& ReportExtensions::SinkFor(Channel report, DailyReport& daily_report) {
  SessionSink* sink = &daily_report;
  if (settings_.Totals == TotalsSetting::On)
    sink = &totals_.emplace(report, daily_report, settings_.MissingText, window_);
  if (csv_channel_) {
    csv_.emplace(*csv_channel_, run_date_);
    fan_out_.Add(*sink);
    fan_out_.Add(*csv_);
    sink = &fan_out_;
  }
  if (window_) sink = &window_filter_.emplace(*window_, run_date_, *sink);
  return *sink;
}

void ReportExtensions::FinishScan() {
  if (csv_channel_) CloseChannels({*csv_channel_});
  if (totals_) totals_->WriteClosingTotals();
}

void ReportExtensions::ShowWrittenFiles() const {
  if (!csv_channel_) return;
  WriteLine(kConsole, JoinText(kStatusMark, JoinText("Sessions written to ", settings_.CsvPath)));
}

}  // namespace corvane
