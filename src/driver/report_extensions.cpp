#include "driver/report_extensions.h"

#include "driver/file_opening.h"
#include "io/console.h"
#include "io/opening.h"
#include "text/runtime_error.h"
#include "text/text.h"

namespace corvane {

ReportExtensions::ReportExtensions(const Settings& settings, std::string_view config_path)
    : settings_(settings) {
  if (settings.CsvPath.empty()) return;
  // The files a run reads are never written over, the CSV included.
  WritingGuard guard;
  for (const std::string_view input : {config_path, std::string_view(settings.HeaderPathAsWritten),
                                       std::string_view(settings.FooterPathAsWritten)}) {
    if (!input.empty()) guard.inputs.emplace_back(input);
  }
  csv_channel_ = OpenForWriting(settings.CsvPathAsWritten, guard);
}

SessionSink& ReportExtensions::SinkFor(Channel report, DailyReport& daily_report) {
  SessionSink* report_sink = &daily_report;
  if (settings_.Totals == TotalsSetting::On)
    report_sink = &totals_.emplace(report, daily_report, settings_.MissingText);
  if (!csv_channel_) return *report_sink;
  csv_.emplace(*csv_channel_);
  fan_out_.Add(*report_sink);
  fan_out_.Add(*csv_);
  return fan_out_;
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
