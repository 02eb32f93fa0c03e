#include "stats/daily_report.h"

#include <utility>

#include "stats/columns.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

constexpr std::string_view kSeparatorLine =
    "  ---  ----- -----  --------------  -------- --------  ----- ------";
constexpr std::string_view kHeadingLine =
    "  Dir  Start End    System              Rcvd     Sent  Speed   Time";

// A heading block is followed by at most 14 rows before it comes again.
constexpr std::int16_t kRowsPerBlock = 15;
constexpr std::int16_t kNewDay = -1;

constexpr int kSystemWidth = 15;
constexpr int kFigureWidth = 9;
constexpr int kSpeedWidth = 7;
constexpr int kDurationWidth = 6;

}  // namespace

std::string DurationText(std::int32_t seconds, std::string_view missing_text) {
  // Minutes are kept in 32 bits so that long sessions show their true
  // minutes, cut to the column like any other figure.
  const QuotientRemainder duration = DivideWithRemainder(seconds, 60);
  std::string text = Int32OrMissing(duration.quotient, missing_text);
  text += ':';
  text += TwoDigits(static_cast<std::int16_t>(duration.remainder));
  return text;
}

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
  // Direction and start time go in as they stand: while either is still
  // empty the row is shorter, never padded.
  row_.assign("  ");
  row_ += record.Direction;
  row_ += "  ";
  row_ += record.StartTime;
  row_ += ' ';
  row_ += record.EndTime;
  row_ += "  ";
  row_ += AlignLeft(record.System, kSystemWidth);
  row_ += AlignRight(Int32OrMissing(record.Received, missing_text_), kFigureWidth);
  row_ += AlignRight(Int32OrMissing(record.Sent, missing_text_), kFigureWidth);
  row_ += AlignRight(Int32OrMissing(record.Speed, missing_text_), kSpeedWidth);
  row_ += ' ';
  row_ += AlignRight(DurationText(record.Seconds, missing_text_), kDurationWidth);
  WriteLine(report_, row_);
}

}  // namespace corvane
