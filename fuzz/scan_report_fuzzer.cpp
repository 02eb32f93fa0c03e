// Scanning any log into a daily report never crashes and lets only
// RuntimeError 5, 6 or 13 out (a long line, a figure out of range or with a
// bad type mark). Split at its CR LF pairs, the report has no line over 67
// bytes, ends with CR LF, and is empty or opens with an empty line (the
// first day heading's).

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
  corvane::fuzz::WriteBytes(log_path, std::string_view(reinterpret_cast<const char*>(data), size));
  const corvane::Channel log = 1;
  const corvane::Channel report = 2;
  corvane::OpenTextFile(log_path, log, corvane::OpenMode::Reading);
  corvane::OpenTextFile(report_path, report, corvane::OpenMode::Writing);
  try {
    corvane::DailyReport daily_report(report, "n/a");
    corvane::ScanLog(log, daily_report);
  } catch (const RuntimeError& error) {
    corvane::fuzz::RequireCode(
        error, {ErrorCode::ArgumentOutOfRange, ErrorCode::Overflow, ErrorCode::TypeMismatch});
  }
  corvane::CloseChannels({log, report});
  CheckReport(corvane::fuzz::ReadBytes(report_path));
  return 0;
}
