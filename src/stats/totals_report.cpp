#include "stats/totals_report.h"

#include "stats/daily_report.h"
#include "stats/piece_layout.h"

namespace corvane {

namespace {

// The sums' digits end where a row's figures end; the marker follows. The
// online time, wider than a row's duration, ends one column short so that
// its marker fits.
constexpr std::size_t kReceivedEnd = 45;
constexpr std::size_t kSentEnd = 54;
constexpr std::size_t kOnlineEnd = 67;

constexpr std::string_view kLegend =
    "  * not every session gave this figure; the sum leaves those out";

std::string SessionsText(std::int64_t sessions) {
  return std::to_string(sessions) + (sessions == 1 ? " session," : " sessions,");
}

}  // namespace

std::string AllDaysHeading(const std::optional<DayWindow>& window) {
  if (!window) return "  -- Statistics for all days --";
  std::string dates = ReportDateText(window->first);
  if (window->last != window->first) dates += " to " + ReportDateText(window->last);
  return "  -- Statistics for all days, " + dates + " --";
}

std::vector<std::string> TotalsRowLines(const SessionTotals& totals,
                                        std::string_view missing_text) {
  // The words are pieces of their own, so that even the widest counts
  // break onto a second line rather than past the report's width.
  return LayOutPieces({LeadingPiece("Total:"),
                       {SessionsText(totals.sessions), 0},
                       {std::to_string(totals.inbound) + " in,", 0},
                       {std::to_string(totals.outbound) + " out", 0},
                       {SumWithMarker(totals.received, missing_text), kReceivedEnd},
                       {SumWithMarker(totals.sent, missing_text), kSentEnd},
                       {OnlineTimeWithMarker(totals.seconds, missing_text), kOnlineEnd}});
}

void TotalsReport::SessionEnded(const SessionRecord& record) {
  // The same change of day as the one that gives the rows a new heading.
  if (day_totals_.sessions > 0 && record.Day != day_) WriteDayTotals();
  rows_.SessionEnded(record);
  if (day_totals_.sessions == 0) day_ = record.Day;
  day_totals_.Add(record);
  all_days_.Add(record);
  systems_.Add(record);
}

void TotalsReport::WriteClosingTotals() {
  if (all_days_.sessions == 0) return;
  WriteDayTotals();
  WriteAllDays();
}

void TotalsReport::WriteDayTotals() {
  WriteLine(report_, kSeparatorLine);
  WriteLines(TotalsRowLines(day_totals_, missing_text_));
  chart_.AddDay(day_, day_totals_.BytesMoved());
  day_totals_ = {};
}

void TotalsReport::WriteAllDays() {
  WriteLine(report_, "");
  WriteLine(report_, AllDaysHeading(window_));
  WriteLine(report_, "");
  WriteLine(report_, kSeparatorLine);
  WriteLines(TotalsRowLines(all_days_, missing_text_));
  if (all_days_.received.LeavesSomeOut() || all_days_.sent.LeavesSomeOut() ||
      all_days_.seconds.LeavesSomeOut()) {
    WriteLine(report_, kLegend);
  }
  WriteLine(report_, "");
  WriteLines(chart_.Lines(missing_text_));
  WriteLine(report_, "");
  WriteLines(systems_.Lines(missing_text_));
}

void TotalsReport::WriteLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) WriteLine(report_, line);
}

}  // namespace corvane
