#include "stats/daily_report.h"

#include <cstring>
#include <utility>

#include "stats/columns.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

constexpr std::string_view kHeadingLine =
    "  Dir  Start End    System              Rcvd     Sent  Speed   Time";

// A heading block is followed by at most 14 rows before it comes again.
constexpr std::int16_t kRowsPerBlock = 15;
constexpr std::int16_t kNewDay = -1;

constexpr std::size_t kSystemWidth = 15;
constexpr std::size_t kFigureWidth = 9;
constexpr std::size_t kSpeedWidth = 7;
constexpr std::size_t kDurationWidth = 6;
// What WriteLine ends a line with.
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

DailyReport::DailyReport(Channel report, std::string missing_text)
    : report_(report), missing_text_(std::move(missing_text)) {}

void DailyReport::SessionEnded(const SessionRecord& record) {
  if (record.Day != PreviousDay) {
    WriteDayHeading(record.Day);
    RowCounter = kNewDay;
    PreviousDay = record.Day;
  }
  if (RowCounter == kNewDay || RowCounter % kRowsPerBlock == 0) {
    WriteColumnHeadings();
    RowCounter = 1;
  }
  WriteRow(record);
  ++RowCounter;
}

void DailyReport::WriteDayHeading(const std::string& day) {
  WriteLine(report_, "");
  WriteLine(report_, JoinText(JoinText("  -- Statistics for day: ", day), " --"));
  WriteLine(report_, "");
}

void DailyReport::WriteColumnHeadings() {
  WriteLine(report_, kSeparatorLine);
  WriteLine(report_, kHeadingLine);
  WriteLine(report_, kSeparatorLine);
}

void DailyReport::WriteRow(const SessionRecord& record) {
  // Minutes are kept in 32 bits so that long sessions show their true
  // minutes, cut to the column like any other figure.
  const QuotientRemainder duration = DivideWithRemainder(record.Seconds, 60);

  // Direction and start time go in as they stand: while either is still
  // empty the row is shorter, never padded.
  // The row and its line end go out by one write.
  row_.resize(2 + record.Direction.size() + 2 + record.StartTime.size() + 1 +
              record.EndTime.size() + 2 + kSystemWidth + 2 * kFigureWidth + kSpeedWidth + 1 +
              kDurationWidth + kLineEnd.size());
  char* out = row_.data();
  out = PutText(out, "  ");
  out = PutText(out, record.Direction);
  out = PutText(out, "  ");
  out = PutText(out, record.StartTime);
  out = PutText(out, " ");
  out = PutText(out, record.EndTime);
  out = PutText(out, "  ");
  out = PutAlignedLeft(out, record.System, kSystemWidth);
  out = PutFigureRight(out, record.Received, missing_text_, kFigureWidth);
  out = PutFigureRight(out, record.Sent, missing_text_, kFigureWidth);
  out = PutFigureRight(out, record.Speed, missing_text_, kSpeedWidth);
  out = PutText(out, " ");
  // The duration text, minutes ":" and two digits, right-aligned in six:
  // the last three bytes are always ":" and the digits, so the minutes
  // take the first three.
  out = PutFigureRight(out, duration.quotient, missing_text_, kDurationWidth - 3);
  out = PutText(out, ":");
  out = PutTwoDigits(out, static_cast<std::int16_t>(duration.remainder));
  PutText(out, kLineEnd);
  WriteText(report_, row_);
}

}  // namespace corvane
