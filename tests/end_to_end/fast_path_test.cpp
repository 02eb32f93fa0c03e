// The program reads its log through a fast path (lines handed out in place,
// one loop over the file, most lines passed over by one test). Its report
// must be the one that the plain loop of AtEndOfFile and ReadLine gives,
// with every line treated by the plain form of the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "io/descriptor.h"
#include "io/text_file.h"
#include "stats/daily_report.h"
#include "stats/plain_line_treatment.h"
#include "stats/session_assembler.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using namespace std::string_literals;

// A deterministic log of a few MiB: sessions among other lines, with the
// bytes the line rules care about sprinkled in (NULs, lone LFs, LF CR,
// byte 26 left out since it would end the log). With binkd's lines mixed
// in, several processes' sessions interleave, some lines only nearly in
// binkd's form. Lines end with CR LF, or with LF alone: then no CR comes
// before the reader has chosen its line ends.
enum class Ends { CrLf, Lf };
std::string GeneratedLog(std::size_t size, Ends ends = Ends::CrLf, bool binkd = false) {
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
  const char* const binkd_messages[] = {
      "incoming session with 127.0.0.1",
      "outgoing session with host.example:24554 [192.0.2.1]",
      "incoming from 127.0.0.1 (59102)",
      "connected",
      "addr: 2:5020/2@fidonet",
      "addr: 2:5020/7@fidonet (n/a or busy)",
      "SYS Some BBS",
      "done (from 2:5020/2@fidonet, OK, S/R: 2/3 (301500/714690 bytes))",
      "done (to 2:5020/1, failed, S/R: 0/0 (0/0 bytes))",
      "done (?, failed, S/R: 0/0 (0/0 bytes))",
      "done (from 1:2/3, OK, S/R: 1/1 (99999999999/1 bytes))",
      "done (from 1:2/3, OK)",
      "connection to 2:5020/9@fidonet failed: Connection refused",
  };
  const char* const brackets[] = {"[12] ", "[4159] ", "[7] ", "[4160] ", "[12x] ", "[] ", "[12]"};
  const char* const days[] = {"05 Mar", "06 Mar", "07 Mar"};
  const char* const times[] = {"21:14:03", "21:19:59", "23:59:58", "00:00:07", "2x:00:00"};
  const std::string line_end = ends == Ends::CrLf ? "\r\n" : "\n";
  std::string log;
  std::size_t day = 0;
  while (log.size() < size) {
    if (next(400) == 0) day = (day + 1) % 3;
    log += next(2) == 0 ? "+ " : "  ";
    log += days[day];
    log += ' ';
    if (binkd && next(2) == 0) {
      log += times[next(std::size(times) - (next(20) == 0 ? 0 : 1))];
      log += ' ';
      log += brackets[next(std::size(brackets) - (next(20) == 0 ? 0 : 3))];
      log += binkd_messages[next(std::size(binkd_messages))];
      log += line_end;
      continue;
    }
    log += "21:14:03 ";
    log += next(10) < 7 ? "BINK " : "XFER ";
    log += messages[next(std::size(messages))];
    // No CR in an LF log's first 64 KiB, or it would be read by the CR rules.
    const bool cr_allowed = ends == Ends::CrLf || log.size() > 2 * kBlockSize;
    switch (next(40)) {
      case 0:
        log += '\0';
        break;
      case 1:
        log += "\n more after a lone LF";
        break;
      case 2:
        if (cr_allowed) log += "\n\rafter LF CR";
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
    log += next(50) == 0 && cr_allowed ? "\r" : line_end;
  }
  return log;
}

// The plain loop and the plain treatment, in this process, into the same
// report.
std::string ReportByPlainLoop(const std::string& log_path, const std::string& report_path) {
  const Channel log = NextFreeChannel();
  // As the program opens its log, so that the log's start chooses its line
  // ends for both.
  OpenTextFile(log_path, log, OpenMode::Reading, InputFormat::Recognise);
  const Channel report = NextFreeChannel();
  OpenTextFile(report_path, report, OpenMode::Writing);
  DailyReport daily_report(report, "n/a");
  SessionAssembler assembler(daily_report);
  while (!AtEndOfFile(log)) TreatLineByTheTable(assembler, ReadLine(log));
  CloseChannels({log, report});
  return testing::ReadBytes(report_path);
}

// The program's report for the log, and the plain loop's.
struct Reports {
  std::string program;
  std::string plain;
};

Reports ReportsFor(const std::string& log) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("binkley.log"), log);
  testing::WriteBytes(dir.File("CORVANE.CFG"), "CORVANE binkley.log\r\nMSG report.txt\r\n");
  testing::RunOptions options;
  options.working_directory = dir.Path();
  const testing::RunResult run = testing::RunCorvane(options);
  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  return {testing::ReadBytes(dir.File("report.txt")),
          ReportByPlainLoop(dir.File("binkley.log"), dir.File("plain.txt"))};
}

TEST(FastPath, ReportEqualsThePlainLineByLineReading) {
  struct Case {
    const char* name;
    Ends ends;
    bool binkd;
  };
  const Case cases[] = {{"Binkley, CR LF", Ends::CrLf, false},
                        {"Binkley and binkd, CR LF", Ends::CrLf, true},
                        {"Binkley, LF", Ends::Lf, false},
                        {"Binkley and binkd, LF", Ends::Lf, true}};
  for (const Case& c : cases) {
    const Reports reports = ReportsFor(GeneratedLog(std::size_t{6} * 1024 * 1024, c.ends, c.binkd));
    EXPECT_GT(reports.program.size(), 100000u) << c.name << ": the log should make many rows";
    EXPECT_TRUE(reports.program == reports.plain)
        << c.name << ": the reports differ; sizes " << reports.program.size() << " and "
        << reports.plain.size();
    if (c.binkd) {
      EXPECT_NE(reports.program.find("2:5020/2"), std::string::npos) << c.name;
    }
  }
}

// The bytes around the edge of the program's first two read blocks: the
// fast path hands out no line that touches it.
struct EdgeCase {
  const char* name;
  std::string before_edge;
  std::string after_edge;
  // A text the report must hold, so that the case shows in it.
  std::string shown;
};

// Sessions up to the edge, the case's bytes across it, more sessions after.
std::string LogAcrossTheEdge(const EdgeCase& edge_case) {
  const std::string session =
      "+ 05 Mar 21:14:03 BINK Ring\r\n"
      "+ 05 Mar 21:14:20 BINK Connect 14400/ARQ/V42BIS\r\n"
      "  05 Mar 21:15:40 XFER Checking inbound area\r\n"
      "+ 05 Mar 21:17:31 BINK Received: 2/18432 Sent: 1/2048 CPS: 110 Total: 20480\r\n"
      "+ 05 Mar 21:17:32 BINK Seconds: 187 System: 9:99/1@9\r\n";
  const std::string padding_line = "  05 Mar 21:18:00 XFER \r\n";
  std::string log;
  while (log.size() + session.size() + padding_line.size() + edge_case.before_edge.size() <=
         kBlockSize) {
    log += session;
  }
  const std::size_t padding = kBlockSize - log.size() - edge_case.before_edge.size();
  log += padding_line.substr(0, 23) + std::string(padding - padding_line.size(), 'x') + "\r\n";
  log += edge_case.before_edge;
  EXPECT_EQ(log.size(), kBlockSize) << edge_case.name;
  log += edge_case.after_edge;
  for (int i = 0; i < 400; ++i) log += session;
  return log;
}

TEST(FastPath, ReportEqualsThePlainReadingAcrossTheBlockEdge) {
  const std::string close = "+ 05 Mar 21:17:32 BINK Seconds: 11 System: ";
  const EdgeCase cases[] = {
      {"a CR as the block's last byte, its LF the next block's first", close + "crlf@1\r",
       "\n+ 05 Mar 21:18:00 BINK Dialing\r\n" + close + "next\r\n", "crlf"},
      {"a lone CR as the block's last byte", close + "cr\r", "+ 05 Mar 21:18:00 BINK Dialing\r\n",
       "21:17  cr  "},
      {"a line that ends right at the edge", close + "edge\r\n",
       "\n+ 05 Mar 21:18:00 BINK Dialing\r\n", "edge"},
      {"a LF CR pair across the edge", close + "lf\n", "\rcr\r\n", "lf\n\rcr"},
      // The search lists no LF right after a CR; this one is still part of
      // the line.
      {"a LF CR LF inside the block", close + "in\n\r\n\rside\r\n", "", "in\n\r\n\rside"},
      {"a LF CR LF with the edge before the CR", close + "lf\n", "\r\ncr lf\r\n", "lf\n\r\ncr lf"},
      {"a LF CR LF with the edge before the last LF", close + "lf\n\r", "\nlf\r\n", "lf\n\r\nlf"},
      // The LF begins the next line and moves its tag out of place.
      {"a CR LF pair, then a LF across the edge", close + "a\r\n", "\n" + close + "b\r\n",
       "21:17  a  "},
      {"a NUL before the tag, at the edge", "+ 05 Mar 21:17:32",
       "\0 BINK Seconds: 42 System: nul edge\r\n"s, "nul edge"},
      {"a NUL before the tag, inside the block",
       "+ 05\0 Mar 21:17:32 BINK Seconds: 43 System: nul inside\r\n"s, "", "nul inside"},
      {"the tag split by the edge", "+ 05 Mar 21:17:32 BI", "NK Seconds: 44 System: split\r\n",
       "split"},
      {"a binkd done line split by the edge", "+ 05 Mar 21:17:32 [12] done (from 2:50",
       "20/2@fidonet, OK, S/R: 1/1 (5/6 bytes))\r\n", "2:5020/2"},
      {"byte 26 in the middle of a line, at the edge", close + "before mark\r\n" + close + "mark",
       "\032 more\r\n" + close + "after mark\r\n", "  mark"},
      {"byte 26 in the middle of a line, inside the block",
       close + "before\r\n+ 05 Mar 21:17:32 BINK Seconds: 5\032 System: x\r\n", close + "y\r\n",
       "before"},
  };
  for (const EdgeCase& edge_case : cases) {
    const Reports reports = ReportsFor(LogAcrossTheEdge(edge_case));
    EXPECT_NE(reports.program.find(edge_case.shown), std::string::npos) << edge_case.name;
    EXPECT_TRUE(reports.program == reports.plain) << edge_case.name;
  }
}

}  // namespace
}  // namespace corvane
