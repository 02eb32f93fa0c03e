// Scanning any log into a daily report never crashes and lets only
// RuntimeError 5, 6 or 13 out (a long line, a figure out of range or with a
// bad type mark). Split at its CR LF pairs, the report has no line over 67
// bytes, ends with CR LF, and is empty or opens with an empty line (the
// first day heading's). The plain loop of AtEndOfFile and ReadLine, with
// every line treated by the plain form of the table, gives the same report
// and stops with the same error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "io/text_file.h"
#include "stats/daily_report.h"
#include "stats/log_scan.h"

namespace {

using corvane::ErrorCode;
using corvane::RuntimeError;
using corvane::fuzz::Check;

constexpr std::size_t kRowWidth = 67;
constexpr corvane::Channel kLog = 1;
constexpr corvane::Channel kReport = 2;

using Scan = void (*)(corvane::DailyReport&);

// The error the scan stopped with, 0 when it read the log to its end.
int ReportInto(const std::string& log_path, const std::string& report_path, Scan scan) {
  corvane::OpenTextFile(log_path, kLog, corvane::OpenMode::Reading);
  corvane::OpenTextFile(report_path, kReport, corvane::OpenMode::Writing);
  int code = 0;
  try {
    corvane::DailyReport daily_report(kReport, "n/a");
    scan(daily_report);
  } catch (const RuntimeError& error) {
    corvane::fuzz::RequireCode(
        error, {ErrorCode::ArgumentOutOfRange, ErrorCode::Overflow, ErrorCode::TypeMismatch});
    code = static_cast<int>(error.Code());
  }
  corvane::CloseChannels({kLog, kReport});
  return code;
}

void FastScan(corvane::DailyReport& daily_report) { corvane::ScanLog(kLog, daily_report); }

void PlainScan(corvane::DailyReport& daily_report) {
  corvane::SessionAssembler assembler(daily_report);
  while (!corvane::AtEndOfFile(kLog)) assembler.TreatLineByTheTable(corvane::ReadLine(kLog));
}

void CheckReport(std::string_view report) {
  if (report.empty()) return;
  Check(report.starts_with("\r\n"), "the report opens with an empty line");
  Check(report.ends_with("\r\n"), "the report ends with CR LF");
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find("\r\n", start);
    Check(end - start <= kRowWidth, "a report line is longer than 67 bytes");
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // ScanLog's console line goes to standard output.
  corvane::fuzz::SilenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string log_path = corvane::fuzz::ScratchFile("binkley.log");
  static const std::string report_path = corvane::fuzz::ScratchFile("report.txt");
  static const std::string plain_path = corvane::fuzz::ScratchFile("plain.txt");
  corvane::fuzz::WriteBytes(log_path, std::string_view(reinterpret_cast<const char*>(data), size));
  const int fast_code = ReportInto(log_path, report_path, FastScan);
  const int plain_code = ReportInto(log_path, plain_path, PlainScan);
  const std::string report = corvane::fuzz::ReadBytes(report_path);
  CheckReport(report);
  Check(fast_code == plain_code, "the scan and the plain loop stop with different errors");
  Check(report == corvane::fuzz::ReadBytes(plain_path),
        "the scan and the plain loop give different reports");
  return 0;
}
