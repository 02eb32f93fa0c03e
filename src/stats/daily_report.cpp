#include "stats/daily_report.h"

#include <array>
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
constexpr std::size_t kSpeedWidth = 7;
constexpr std::size_t kDurationWidth = 6;
// What WriteLine ends a line with.
constexpr std::string_view kLineEnd = "\r\n";

// A row whose direction and start time are known: its blanks, the colon of
// the duration and the line end, and where its pieces stand.
constexpr std::size_t kDirectionWidth = 3;
constexpr std::size_t kTimeWidth = 5;
constexpr std::size_t kDirectionAt = 2;
constexpr std::size_t kStartAt = kDirectionAt + kDirectionWidth + 2;
constexpr std::size_t kEndAt = kStartAt + kTimeWidth + 1;
constexpr std::size_t kSystemAt = kEndAt + kTimeWidth + 2;
constexpr std::string_view kFullRow =
    "                                                                :  \r\n";
static_assert(kFullRow.size() == kSystemAt + kSystemWidth + 2 * kFigureWidth + kSpeedWidth + 1 +
                                     kDurationWidth + kLineEnd.size());
static_assert(kFullRow[kFullRow.size() - kLineEnd.size() - 3] == ':');

// Days are compared on every row; a day of the log's six bytes is compared
// by a copy of a size known here.
bool SameDay(const std::string& day, const std::string& previous) {
  constexpr std::size_t kDayLength = 6;
  if (day.size() != previous.size()) return false;
  if (day.size() == kDayLength) return std::memcmp(day.data(), previous.data(), kDayLength) == 0;
  return day == previous;
}

}  // namespace

DailyReport::DailyReport(Channel report, std::string missing_text)
    : report_(report), missing_text_(std::move(missing_text)) {}

void DailyReport::SessionEnded(const SessionRecord& record) {
  if (!SameDay(record.Day, PreviousDay)) {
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

  if (record.Direction.size() == kDirectionWidth && record.StartTime.size() == kTimeWidth &&
      record.EndTime.size() == kTimeWidth) {
    WriteFullRow(record, duration);
    return;
  }
  // Direction and start time go in as they stand: while either is still
  // empty the row is shorter, never padded. A binkd session that began
  // before the log did shows the missing text for its start and duration.
  // The row and its line end go out by one write.
  const bool missing = StartAndDurationMissing(record);
  const std::size_t start_width = missing ? kTimeWidth : record.StartTime.size();
  row_.resize(2 + record.Direction.size() + 2 + start_width + 1 + record.EndTime.size() + 2 +
              kSystemWidth + 2 * kFigureWidth + kSpeedWidth + 1 + kDurationWidth + kLineEnd.size());
  char* out = row_.data();
  out = PutText(out, "  ");
  out = PutText(out, record.Direction);
  out = PutText(out, "  ");
  out = missing ? PutAlignedLeft(out, missing_text_, kTimeWidth) : PutText(out, record.StartTime);
  out = PutText(out, " ");
  out = PutText(out, record.EndTime);
  out = PutText(out, "  ");
  out = PutAlignedLeft(out, record.System, kSystemWidth);
  out = PutFigureRight(out, record.Received, missing_text_, kFigureWidth);
  out = PutFigureRight(out, record.Sent, missing_text_, kFigureWidth);
  out = PutFigureRight(out, record.Speed, missing_text_, kSpeedWidth);
  out = PutText(out, " ");
  if (missing) {
    out = PutAlignedRight(out, missing_text_, kDurationWidth);
    PutText(out, kLineEnd);
    WriteText(report_, row_);
    return;
  }
  // The duration text, minutes ":" and two digits, right-aligned in six:
  // the last three bytes are always ":" and the digits, so the minutes
  // take the first three.
  out = PutFigureRight(out, duration.quotient, missing_text_, kDurationWidth - 3);
  out = PutText(out, ":");
  out = PutTwoDigits(out, static_cast<std::int16_t>(duration.remainder));
  PutText(out, kLineEnd);
  WriteText(report_, row_);
}

// The row of nearly every session: every piece at a column known here, into
// a row of blanks, each text by one copy of its size.
void DailyReport::WriteFullRow(const SessionRecord& record, const QuotientRemainder& duration) {
  std::array<char, kFullRow.size()> row;
  std::memcpy(row.data(), kFullRow.data(), kFullRow.size());
  std::memcpy(row.data() + kDirectionAt, record.Direction.data(), kDirectionWidth);
  std::memcpy(row.data() + kStartAt, record.StartTime.data(), kTimeWidth);
  std::memcpy(row.data() + kEndAt, record.EndTime.data(), kTimeWidth);
  PutText(row.data() + kSystemAt, std::string_view(record.System).substr(0, kSystemWidth));
  char* out = row.data() + kSystemAt + kSystemWidth;
  out = PutFigureRight(out, record.Received, missing_text_, kFigureWidth);
  out = PutFigureRight(out, record.Sent, missing_text_, kFigureWidth);
  out = PutFigureRight(out, record.Speed, missing_text_, kSpeedWidth);
  out = PutFigureRight(out + 1, duration.quotient, missing_text_, kDurationWidth - 3);
  PutTwoDigits(out + 1, static_cast<std::int16_t>(duration.remainder));
  WriteText(report_, std::string_view(row.data(), row.size()));
}

}  // namespace corvane
