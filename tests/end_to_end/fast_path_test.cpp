// The program reads its log through a fast path (lines handed out in place,
// one loop over the file). Its report must be the one that the plain loop of
// AtEndOfFile and ReadLine gives through the same scan and report.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "io/text_file.h"
#include "stats/daily_report.h"
#include "stats/log_scan.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

// A deterministic log of a few MiB: sessions among other lines, with the
// bytes the line rules care about sprinkled in (NULs, lone LFs, LF CR,
// byte 26 left out since it would end the log).
std::string GeneratedLog(std::size_t size) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next = [&state](std::uint64_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state % bound;
  };
  const char* const messages[] = {
      "Ring",
      "RINGING",
      "No dial tone",
      "Dialing 9:99/2",
      "dialing 9:99/3",
      "Connect 14400/ARQ/V42BIS",
      "CONNECT 2400",
      "connect fast",
      "Received: 2/18432 Sent: 1/2048 CPS: 110 Total: 20480",
      "received: 18432 sent: 2048 total: 20480",
      "Received: 5/77 CPS: 1 Total: 77",
      "Seconds: 187 System: 9:99/1@9",
      "Seconds: 64 System: Tern Island @ 9:99/1",
      "seconds: 5 system: Lighthouse Point BBS",
      "Seconds: 3599 System: @",
      "Remote site answered",
      "Waiting for call",
      "Sysop: Ann Marlow",
      "CRC errors: 3",
  };
  const char* const days[] = {"05 Mar", "06 Mar", "07 Mar"};
  std::string log;
  std::size_t day = 0;
  while (log.size() < size) {
    if (next(400) == 0) day = (day + 1) % 3;
    const bool bink = next(10) < 7;
    log += next(2) == 0 ? "+ " : "  ";
    log += days[day];
    log += " 21:14:03 ";
    log += bink ? "BINK " : "XFER ";
    log += messages[next(sizeof messages / sizeof messages[0])];
    switch (next(40)) {
      case 0:
        log += '\0';
        break;
      case 1:
        log += "\n more after a lone LF";
        break;
      case 2:
        log += "\n\rafter LF CR";
        break;
      case 3:
        log += '\t';
        break;
      case 4:
        log += std::string(next(300), 'x');
        break;
      default:
        break;
    }
    log += next(50) == 0 ? "\r" : "\r\n";
  }
  return log;
}

// The plain loop, in this process, through the same scan and report.
std::string ReportByPlainLoop(const std::string& log_path, const std::string& report_path) {
  const Channel log = NextFreeChannel();
  OpenTextFile(log_path, log, OpenMode::Reading);
  const Channel report = NextFreeChannel();
  OpenTextFile(report_path, report, OpenMode::Writing);
  DailyReport daily_report(report, "n/a");
  SessionAssembler assembler(daily_report);
  while (!AtEndOfFile(log)) assembler.LineRead(ReadLine(log));
  CloseChannels({log, report});
  return testing::ReadBytes(report_path);
}

TEST(FastPath, ReportEqualsThePlainLineByLineReading) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("binkley.log"), GeneratedLog(std::size_t{6} * 1024 * 1024));
  testing::WriteBytes(dir.File("CORVANE.CFG"), "CORVANE binkley.log\r\nMSG report.txt\r\n");

  testing::RunOptions options;
  options.working_directory = dir.Path();
  const testing::RunResult run = testing::RunCorvane(options);
  ASSERT_EQ(run.exit_status, 0) << run.standard_output;

  const std::string expected = ReportByPlainLoop(dir.File("binkley.log"), dir.File("plain.txt"));
  const std::string actual = testing::ReadBytes(dir.File("report.txt"));
  EXPECT_GT(actual.size(), 100000u) << "the log should make many rows";
  EXPECT_TRUE(actual == expected) << "the reports differ; sizes " << actual.size() << " and "
                                  << expected.size();
}

}  // namespace
}  // namespace corvane
