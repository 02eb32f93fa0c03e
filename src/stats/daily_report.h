#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/text_file.h"
#include "stats/session_record.h"
#include "text/numbers.h"

namespace corvane {

// The line above and below the column headings, as wide as a row.
inline constexpr std::string_view kSeparatorLine =
    "  ---  ----- -----  --------------  -------- --------  ----- ------";

// Writes one 67-character row per session into the report, under a heading
// for every change of day and a column-heading block at each day's start
// and after every 14 rows.
class DailyReport : public SessionSink {
 public:
  DailyReport(Channel report, std::string missing_text);

  void SessionEnded(const SessionRecord& record) override;

 private:
  void WriteDayHeading(const std::string& day);
  void WriteColumnHeadings();
  void WriteRow(const SessionRecord& record);
  void WriteFullRow(const SessionRecord& record, const QuotientRemainder& duration);

  Channel report_;
  std::string missing_text_;
  std::string PreviousDay;
  std::int16_t RowCounter = 1;
  std::string row_;  // reused for every row
};

}  // namespace corvane
