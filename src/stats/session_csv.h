#pragma once

#include <string>
#include <string_view>

#include "io/text_file.h"
#include "stats/day_date.h"
#include "stats/session_record.h"

namespace corvane {

// What "CSV path" writes beside the report: one line per session in RFC 4180
// CSV, after a header line, each line ended with CR LF. A missing figure is
// an empty field; texts are converted from code page 437 to UTF-8. Each
// session's day is dated against the run's date, and its system's FidoNet
// address, if it has one, is given without its domain. The status is
// binkd's OK or failed, empty for a Binkley session.
class SessionCsv : public SessionSink {
 public:
  // Writes the header line.
  SessionCsv(Channel csv, DayDate run_date);

  void SessionEnded(const SessionRecord& record) override;

 private:
  Channel csv_;
  DayDating dating_;
  std::string line_;  // reused for every line
};

// Appends the text as one field: UTF-8, and in double quotes, with every
// quote doubled, when it holds a comma, a quote, a CR or a LF.
void AppendCsvField(std::string& line, std::string_view text);

}  // namespace corvane
