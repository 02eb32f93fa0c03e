// Scanning any log into a daily report with totals, and into a CSV of its
// sessions, never crashes and lets only RuntimeError 5, 6 or 13 out (a long
// line, a figure out of range or with a bad type mark), or 57 for a gzip log
// whose stream is damaged or cut short. Split at its CR LF
// pairs, the report has no line over 67 bytes, ends with CR LF, and is empty
// or opens with an empty line (the first day heading's); its all-days total
// counts every session. The CSV is well-formed RFC 4180 in UTF-8: a header
// and one record of twelve fields per session. The plain loop of AtEndOfFile
// and ReadLine, with every line treated by the plain form of the table,
// gives the same report and CSV and stops with the same error. The log is
// opened as the program opens it, so its start chooses its line ends, and
// binkd's lines among Binkley's are read by their own rules.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "io/text_file.h"
#include "stats/daily_report.h"
#include "stats/day_date.h"
#include "stats/log_scan.h"
#include "stats/plain_line_treatment.h"
#include "stats/session_csv.h"
#include "stats/session_fan_out.h"
#include "stats/session_window.h"
#include "stats/totals_report.h"

namespace {

using corvane::ErrorCode;
using corvane::RuntimeError;
using corvane::fuzz::Check;

constexpr std::size_t kRowWidth = 67;
constexpr std::string_view kAllDaysTotal = "\r\n  -- Statistics for all days --\r\n\r\n";

struct SessionCounter : corvane::SessionSink {
  void SessionEnded(const corvane::SessionRecord&) override { ++sessions; }
  long sessions = 0;
};

void CheckReport(std::string_view report, long sessions, bool completed) {
  if (report.empty()) {
    Check(sessions == 0, "sessions but no report");
    return;
  }
  Check(report.starts_with("\r\n"), "the report opens with an empty line");
  Check(report.ends_with("\r\n"), "the report ends with CR LF");
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find("\r\n", start);
    Check(end - start <= kRowWidth, "a report line is longer than 67 bytes");
    start = end + 2;
  }
  if (!completed) return;
  // The all-days block's separator line, then its totals row.
  const std::size_t block = report.find(kAllDaysTotal);
  Check(block != std::string_view::npos, "no all-days block");
  const std::size_t row = report.find("\r\n  Total: ", block + kAllDaysTotal.size());
  const std::string expected = "\r\n  Total: " + std::to_string(sessions) + " session";
  Check(report.substr(row, expected.size()) == expected, "the all-days total miscounts");
}

// Well-formed UTF-8: every sequence complete and of its shortest length.
bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                                             : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t next = 1; next < length; ++next) {
      if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// RFC 4180: records end with CR LF; a field is quoted, with quotes doubled
// inside, or holds no quote, comma, CR or LF. Counts the records, and
// fails when one has other than twelve fields.
long CsvRecords(std::string_view csv) {
  long records = 0;
  std::size_t at = 0;
  std::size_t fields = 1;
  while (at < csv.size()) {
    if (csv[at] == '"') {
      for (++at;; at += 2) {
        at = csv.find('"', at);
        Check(at != std::string_view::npos, "a quoted field is not closed");
        if (at + 1 >= csv.size() || csv[at + 1] != '"') break;
      }
      ++at;
    } else {
      at = csv.find_first_of(",\r\n\"", at);
      Check(at != std::string_view::npos, "the CSV does not end with CR LF");
      Check(csv[at] != '"' && csv[at] != '\n', "a bare quote or LF in a field");
    }
    if (csv.substr(at, 1) == ",") {
      ++fields;
      ++at;
      continue;
    }
    Check(csv.substr(at, 2) == "\r\n", "a field runs on past its end");
    Check(fields == 12, "a record has other than twelve fields");
    ++records;
    fields = 1;
    at += 2;
  }
  return records;
}

constexpr corvane::Channel kLog = 1;
constexpr corvane::Channel kReport = 2;
constexpr corvane::Channel kCsv = 3;

struct Outputs {
  std::string report;
  std::string csv;
};

// The error the scan stopped with (0 when it read the log to its end and
// wrote the closing totals), and the sessions it handed out.
struct ScanResult {
  int code = 0;
  long sessions = 0;
};

using Scan = void (*)(corvane::SessionSink&);

void FastScan(corvane::SessionSink& sink) { corvane::ScanLog(kLog, sink); }

void PlainScan(corvane::SessionSink& sink) {
  corvane::SessionAssembler assembler(sink);
  while (!corvane::AtEndOfFile(kLog))
    corvane::TreatLineByTheTable(assembler, corvane::ReadLine(kLog));
}

ScanResult ScanInto(const std::string& log_path, const Outputs& outputs, Scan scan, bool gzip) {
  // As the program opens its log: a compressed one is read decompressed.
  corvane::OpenTextFile(log_path, kLog, corvane::OpenMode::Reading,
                        corvane::InputFormat::Recognise);
  corvane::OpenTextFile(outputs.report, kReport, corvane::OpenMode::Writing);
  corvane::OpenTextFile(outputs.csv, kCsv, corvane::OpenMode::Writing);
  SessionCounter counter;
  SessionCounter kept_counter;
  ScanResult result;
  try {
    // The CSV dates every session; a window of days counts the sessions
    // it keeps, which are never more than all.
    const corvane::DayDate run_date{std::chrono::year(2027), std::chrono::January,
                                    std::chrono::day(2)};
    corvane::DailyReport daily_report(kReport, "n/a");
    corvane::TotalsReport totals(kReport, daily_report, "n/a");
    corvane::SessionCsv session_csv(kCsv, run_date);
    corvane::SessionWindow kept(corvane::WindowOfDays(run_date, 40), run_date, kept_counter);
    corvane::SessionFanOut sinks;
    sinks.Add(totals);
    sinks.Add(kept);
    sinks.Add(session_csv);
    sinks.Add(counter);
    scan(sinks);
    totals.WriteClosingTotals();
  } catch (const RuntimeError& error) {
    if (!gzip || error.Code() != ErrorCode::DeviceError) {
      corvane::fuzz::RequireCode(
          error, {ErrorCode::ArgumentOutOfRange, ErrorCode::Overflow, ErrorCode::TypeMismatch});
    }
    result.code = static_cast<int>(error.Code());
  }
  corvane::CloseChannels({kLog, kReport, kCsv});
  result.sessions = counter.sessions;
  Check(kept_counter.sessions <= counter.sessions, "the window keeps more sessions than all");
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // ScanLog's console line goes to standard output.
  corvane::fuzz::SilenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string log_path = corvane::fuzz::ScratchFile("binkley.log");
  static const Outputs fast{corvane::fuzz::ScratchFile("report.txt"),
                            corvane::fuzz::ScratchFile("sessions.csv")};
  static const Outputs plain{corvane::fuzz::ScratchFile("plain_report.txt"),
                             corvane::fuzz::ScratchFile("plain_sessions.csv")};
  const std::string_view log(reinterpret_cast<const char*>(data), size);
  corvane::fuzz::WriteBytes(log_path, log);
  const bool gzip = log.starts_with("\x1F\x8B\x08");
  const ScanResult result = ScanInto(log_path, fast, FastScan, gzip);
  const ScanResult plain_result = ScanInto(log_path, plain, PlainScan, gzip);

  const std::string report = corvane::fuzz::ReadBytes(fast.report);
  CheckReport(report, result.sessions, result.code == 0);
  const std::string csv_text = corvane::fuzz::ReadBytes(fast.csv);
  Check(csv_text.starts_with(
            "day,direction,start,end,system,received,sent,speed,seconds,date,address,status\r\n"),
        "the CSV opens with its header line");
  Check(IsUtf8(csv_text), "the CSV is not UTF-8");
  Check(CsvRecords(csv_text) == result.sessions + 1, "a CSV record per session");

  Check(result.code == plain_result.code, "the scan and the plain loop stop with different errors");
  Check(report == corvane::fuzz::ReadBytes(plain.report),
        "the scan and the plain loop give different reports");
  Check(csv_text == corvane::fuzz::ReadBytes(plain.csv),
        "the scan and the plain loop give different CSVs");
  return 0;
}
