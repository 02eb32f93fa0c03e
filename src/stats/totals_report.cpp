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

std::vector<LinePiece> FailurePieces(const SessionTotals& totals) {
  std::vector<LinePiece> pieces;
  for (std::string& words : FailureWords(totals)) pieces.push_back({std::move(words), 0});
  return pieces;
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
  const std::vector<LinePiece> failures = FailurePieces(totals);
  std::vector<LinePiece> pieces = {
      LeadingPiece("Total:"),
      {SessionsText(totals.sessions), 0},
      {std::to_string(totals.inbound) + " in,", 0},
      {std::to_string(totals.outbound) + (failures.empty() ? " out" : " out,"), 0}};
  pieces.insert(pieces.end(), failures.begin(), failures.end());
  const std::vector<LinePiece> sums = {
      {SumWithMarker(totals.received, missing_text), kReceivedEnd},
      {SumWithMarker(totals.sent, missing_text), kSentEnd},
      {OnlineTimeWithMarker(totals.seconds, missing_text), kOnlineEnd}};
  // binkd's failure words may reach into the sums' columns: the sums then
  // go under them, in their columns, rather than pushed out of them.
  if (!failures.empty()) {
    std::vector<std::string> lines = LayOutPieces(pieces);
    if (lines.back().size() + 1 + sums.front().text.size() > kReceivedEnd) {
      for (std::string& line : LayOutPieces(sums)) lines.push_back(std::move(line));
      return lines;
    }
  }
  pieces.insert(pieces.end(), sums.begin(), sums.end());
  return LayOutPieces(pieces);
}

void TotalsReport::SessionEnded(const SessionRecord& record) {
  // The same change of day as the one that gives the rows a new heading.
  if (day_totals_.sessions > 0 && record.Day != day_) WriteDayTotals();
  rows_.SessionEnded(record);
  if (day_totals_.sessions == 0) {
    day_ = record.Day;
    // Calls of this day made before its first session.
    if (pending_calls_ > 0 && pending_day_ == day_) day_totals_.not_connected = pending_calls_;
    pending_calls_ = 0;
  }
  day_totals_.Add(record);
  all_days_.Add(record);
  systems_.Add(record);
}

void TotalsReport::CallNotConnected(const UnconnectedCall& call) {
  all_days_.AddCallNotConnected();
  systems_.AddCallNotConnected(call.System);
  if (day_totals_.sessions > 0 && call.Day == day_) {
    day_totals_.AddCallNotConnected();
    return;
  }
  // Held for the day's first session; a day with no session has no row.
  if (pending_calls_ == 0 || call.Day != pending_day_) {
    pending_day_ = call.Day;
    pending_calls_ = 0;
  }
  ++pending_calls_;
}

void TotalsReport::WriteClosingTotals() {
  if (all_days_.sessions == 0 && all_days_.not_connected == 0) return;
  if (day_totals_.sessions > 0) WriteDayTotals();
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
