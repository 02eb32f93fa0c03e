/*
 * Turns finished sessions into CSV text. The constructor sends the header line, then each ended
 * session rebuilds the one shared buffer, field by field, and writes it out. Free texts pass
 * through the quoting and converting helper; figures, date and address are appended as they are.
 */
#include "stats/session_csv.h"

#include <optional>

#include "stats/system_address.h"
#include "text/code_page_437.h"
#include "text/text.h"

namespace corvane {

namespace {

// SessionEnded appends its fields in this order, so a column added or moved here has to change
// there too.
constexpr std::string_view kHeaderLine =
    "day,direction,start,end,system,received,sent,speed,seconds,date,address,status";

// A figure's digits; nothing for a missing one.
void AppendFigure(std::string& line, std::int32_t figure) {
  if (figure != MissingNumber) line += std::to_string(figure);
}

}  // namespace

void AppendCsvField(std::string& line, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    AppendUtf8FromCodePage437(line, text);
    return;
  }
  line.push_back('"');
  for (std::size_t start = 0;;) {
    // Each round copies up to the next quote and writes that quote twice: a"b becomes "a""b".
    // After the last quote the length is oversized, and substr stops at the text's end.
    const std::size_t quote = text.find('"', start);
    AppendUtf8FromCodePage437(line, text.substr(start, quote - start));
    if (quote == std::string_view::npos) break;
    line += "\"\"";
    start = quote + 1;
  }
  line.push_back('"');
}

SessionCsv::SessionCsv(Channel csv, DayDate run_date) : csv_(csv), dating_(run_date) {
  WriteLine(csv_, kHeaderLine);
}

void SessionCsv::SessionEnded(const SessionRecord& record) {
  line_.clear();
  AppendCsvField(line_, record.Day);
  line_.push_back(',');
  // "In " has its blank for the report's column only.
  AppendCsvField(line_, TrimRight(record.Direction));
  line_.push_back(',');
  AppendCsvField(line_, record.StartTime);
  line_.push_back(',');
  AppendCsvField(line_, record.EndTime);
  line_.push_back(',');
  AppendCsvField(line_, record.System);
  line_.push_back(',');
  AppendFigure(line_, record.Received);
  line_.push_back(',');
  AppendFigure(line_, record.Sent);
  line_.push_back(',');
  AppendFigure(line_, record.Speed);
  line_.push_back(',');
  // A Binkley closing line always gives the seconds, so they are never
  // missing there.
  if (!StartAndDurationMissing(record)) line_ += std::to_string(record.Seconds);
  line_.push_back(',');
  // A day without a date leaves the field empty; its comma is already written, so later columns
  // keep their places.
  if (const std::optional<DayDate> date = dating_.DateOf(record.Day)) line_ += IsoDateText(*date);
  line_.push_back(',');
  // SystemText is searched because System stops before the first "@", where an address may follow.
  if (const std::optional<SystemAddress> address = FindSystemAddress(record.SystemText)) {
    line_ += address->address;
  }
  line_.push_back(',');
  AppendCsvField(line_, record.Status);
  WriteLine(csv_, line_);
}

}  // namespace corvane
