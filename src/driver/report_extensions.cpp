/*
 * Links the sinks that sessions pass through, according to the settings. The constructor fixes the
 * window and opens the CSV, SinkFor then builds the chain, and after the scan FinishScan closes
 * the CSV and writes the totals. FinishScan and ShowWrittenFiles decide by the optional members,
 * not by the settings.
 */
#include "driver/report_extensions.h"

#include "driver/file_opening.h"
#include "io/console.h"
#include "io/opening.h"
#include "text/runtime_error.h"
#include "text/text.h"

namespace corvane {

namespace {

// The files a run reads are never written over, the CSV included.
void RequireNotTheSameFile(std::string_view csv_path, std::string_view other_path,
                           FailureReason reason) {
  // An empty path means that no such file was named, so there is nothing to compare.
  if (!other_path.empty() && NameTheSameFile(csv_path, other_path)) {
    throw RuntimeError(ErrorCode::FileAlreadyOpen, {.reason = reason});
  }
}

void RequireNoClash(const Settings& settings, std::string_view config_path) {
  const std::string_view csv = settings.CsvPathAsWritten;
  AboutToOpen(csv, FileRole::Csv);
  // The first match gives the reason: a CSV that is both header and footer is reported as the
  // header.
  RequireNotTheSameFile(csv, config_path, FailureReason::SameFileAsConfiguration);
  RequireNotTheSameFile(csv, settings.HeaderPathAsWritten, FailureReason::SameFileAsHeader);
  RequireNotTheSameFile(csv, settings.FooterPathAsWritten, FailureReason::SameFileAsFooter);
}

// The same files, told by the CSV once it is open: nothing can be swapped
// between the check and the open.
WritingGuard GuardOfCsv(const Settings& settings, std::string_view config_path) {
  WritingGuard guard;
  const std::pair<std::string_view, FailureReason> inputs[] = {
      {config_path, FailureReason::SameFileAsConfiguration},
      {settings.HeaderPathAsWritten, FailureReason::SameFileAsHeader},
      {settings.FooterPathAsWritten, FailureReason::SameFileAsFooter},
  };
  for (const auto& [path, reason] : inputs) {
    if (!path.empty()) guard.inputs.push_back({std::string(path), reason});
  }
  return guard;
}

}  // namespace

ReportExtensions::ReportExtensions(const Settings& settings, std::string_view config_path,
                                   DayDate run_date)
    : settings_(settings), run_date_(run_date) {
  // Comes before the return below, since a run without a CSV still needs its window.
  if (settings.Days > 0) window_ = WindowOfDays(run_date, settings.Days);
  if (settings.CsvPath.empty()) return;
  csv_channel_ =
      OpenForWriting(settings.CsvPathAsWritten, FileRole::Csv, GuardOfCsv(settings, config_path));
}

void ReportExtensions::CheckCsv(const Settings& settings, std::string_view config_path) {
  if (settings.CsvPath.empty()) return;
  RequireNoClash(settings, config_path);
  // Not open on a dry run, so the channel table cannot refuse it.
  RequireNotTheSameFile(settings.CsvPathAsWritten, settings.ReportPathAsWritten,
                        FailureReason::SameFileAsReport);
  CheckForWriting(settings.CsvPathAsWritten, FileRole::Csv);
}

// Links the chain from its far end. With DAYS 7, TOTALS ON and a CSV, a session meets
// window_filter_, then fan_out_, which holds totals_ (built on the daily report) and csv_. The
// result refers to a member or to daily_report, so both must outlive the scan. A second call would
// add to fan_out_ again.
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

std::optional<DayWindow> ReportExtensions::EmptyWindow() const {
  // window_filter_ is set only once SinkFor has run with a window.
  if (window_filter_ && window_filter_->Kept() == 0) return window_;
  return std::nullopt;
}

void ReportExtensions::FinishScan() {
  // csv_channel_ keeps its value after the close; ShowWrittenFiles relies on that.
  if (csv_channel_) CloseChannels({*csv_channel_});
  if (totals_) totals_->WriteClosingTotals();
}

void ReportExtensions::ShowWrittenFiles() const {
  if (!csv_channel_) return;
  WriteLine(kConsole, JoinText(kStatusMark, JoinText("Sessions written to ", settings_.CsvPath)));
}

}  // namespace corvane
