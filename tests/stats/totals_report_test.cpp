/*
 * Checks the finished report: daily rows, each day's totals, the all-days block, the bars per day
 * and the table of systems. Events go in log order into a TotalsReport, which works with a
 * DailyReport on the same channel. After the last event WriteClosingTotals is called, the channel
 * is closed, and the file is read back and cut into lines. One test compares a whole report;
 * others pick out the lines they are about. The expected texts are exact, so a change in a
 * column's width shows up here.
 */
#include "stats/totals_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "io/text_file.h"
#include "stats/daily_report.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

// The figures come in the order received, sent, speed, seconds. They share one type, so the
// compiler does not notice two that are swapped.
SessionRecord Session(std::string direction, std::string start, std::string day, std::string end,
                      std::string system, std::int32_t received, std::int32_t sent,
                      std::int32_t speed, std::int32_t seconds) {
  SessionRecord record;
  record.Direction = std::move(direction);
  record.StartTime = std::move(start);
  record.Day = std::move(day);
  record.EndTime = std::move(end);
  record.System = std::move(system);
  record.Received = received;
  record.Sent = sent;
  record.Speed = speed;
  record.Seconds = seconds;
  return record;
}

// The sessions of the worked example.
const std::vector<SessionRecord> kWorkedExample = {
    Session("In ", "21:14", "05 Mar", "21:17", "9:99/1", 18432, 2048, 14400, 187),
    Session("Out", "23:59", "06 Mar", "00:01", "Lighthouse Point BBS", -1, -1, 2400, 127),
    Session("Out", "23:59", "06 Mar", "04:30", "9:99/2", -1, -1, -1, 5),
};

// Cuts at CRLF and drops the line ends. Bytes behind the last CRLF give no line, and empty input
// gives an empty result.
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Sessions and binkd's unconnected calls in log order, through the totals,
// written to a real file.
using BinkdEvent = std::variant<SessionRecord, UnconnectedCall>;
std::vector<std::string> BinkdReportLinesFor(const std::vector<BinkdEvent>& events) {
  testing::TempDir dir;
  const std::string path = dir.File("report.txt");
  const Channel channel = NextFreeChannel();
  OpenTextFile(path, channel, OpenMode::Writing);
  // The rows object has to exist before the totals, which are built with it. Both get the same
  // channel, so that rows and totals end up in one file in the order they are written.
  DailyReport rows(channel, "n/a");
  TotalsReport totals(channel, rows, "n/a");
  for (const BinkdEvent& event : events) {
    // get_if gives a null pointer when the event holds the other type, so the else branch can take
    // the call with std::get.
    if (const auto* session = std::get_if<SessionRecord>(&event)) {
      totals.SessionEnded(*session);
    } else {
      totals.CallNotConnected(std::get<UnconnectedCall>(event));
    }
  }
  // The last day has no later session to show that it is over, so this call has to come after the
  // last event.
  totals.WriteClosingTotals();
  // Closed before the bytes are read back, so that what was written has reached the file.
  CloseChannels({channel});
  return LinesOf(testing::ReadBytes(path));
}

// The report's lines for these sessions, rows and totals, written to a
// real file.
std::vector<std::string> ReportLinesFor(const std::vector<SessionRecord>& sessions) {
  // The iterators are not events themselves, so the braces pick the vector's range constructor and
  // each session becomes one event. No sessions give no events.
  return BinkdReportLinesFor({sessions.begin(), sessions.end()});
}

// Each of these sessions received 100 bytes, sent 200 and took 60 seconds, so the expected sums
// tell how many went in: 200, 400 and 0:02:00 stand for two.
SessionRecord Binkd(std::string day, std::string system, std::string status) {
  SessionRecord record =
      Session("Out", "10:00", std::move(day), "10:01", std::move(system), 100, 200, -1, 60);
  record.Status = std::move(status);
  return record;
}

// A failed session counts among the sessions and on its own; a call that
// never connected counts in its day's totals (made before the day's first
// session or after it), never in a day without rows, and always in the
// all-days block and under its system.
TEST(TotalsReport, BinkdFailuresAreCounted) {
  // 24 Dec has two sessions, one of them failed, and two calls not connected, one made before its
  // first session and one after its last. 25 Dec has a call but no session, so it gets no block of
  // its own; its call is the third in the all-days total and under 2:5020/9. That system has a row
  // with 0 sessions for the sake of its calls. A day or system without failures gets no words
  // about them.
  const std::vector<std::string> lines = BinkdReportLinesFor({
      UnconnectedCall{"24 Dec", "2:5020/9"},
      Binkd("24 Dec", "2:5020/1", "OK"),
      Binkd("24 Dec", "2:5020/1", "failed"),
      UnconnectedCall{"24 Dec", "2:5020/9"},
      UnconnectedCall{"25 Dec", "2:5020/9"},
      Binkd("26 Dec", "2:5020/2", "OK"),
  });
  const std::vector<std::string> expected = {
      "  Total: 2 sessions, 0 in, 2 out, 1 failed, 2 calls not connected",
      "                                         200      400      0:02:00",
      "  Total: 1 session, 0 in, 1 out          100      200      0:01:00",
      "  Total: 3 sessions, 0 in, 3 out, 1 failed, 3 calls not connected",
      "                                         300      600      0:03:00",
      "  2:5020/1                     2        200         400    0:02:00",
      "    1 failed",
      "  2:5020/2                     1        100         200    0:01:00",
      "  2:5020/9                     0          0           0    0:00:00",
      "    3 calls not connected",
  };
  std::vector<std::string> totals_and_systems;
  for (const std::string& line : lines) {
    // The four blanks catch the lines that carry on from the one above: sums moved down, and the
    // failure words under a system. The colon in "  2:" keeps out the bar lines of days such as "
    // 24 Dec".
    if (line.starts_with("  Total:") || line.starts_with("    ") || line.starts_with("  2:")) {
      totals_and_systems.push_back(line);
    }
  }
  EXPECT_EQ(totals_and_systems, expected);
}

// Failure words that reach into the received column put the day's sums
// on the next line, each in its column; words that leave room keep them
// beside.
TEST(TotalsReport, FailureWordsLeaveTheSumsInTheirColumns) {
  // With both figures 0 the day's sums are one digit wide, which is what lets them stay beside the
  // failure words in the first case.
  SessionRecord nothing_moved = Binkd("24 Dec", "2:5020/1", "failed");
  nothing_moved.Received = 0;
  nothing_moved.Sent = 0;
  struct Case {
    const char* name;
    std::vector<BinkdEvent> events;
    std::vector<std::string> day_total;
  };
  // In the first case the words fill 41 columns and the received sum, a single 0, stands in column
  // 44, so blanks remain between them. In the second the words fill 42 columns, and 200 would need
  // columns 42 to 44, so the sums go to the next line and keep their columns there.
  const Case cases[] = {
      {"room for the sums",
       {nothing_moved},
       {"  Total: 1 session, 0 in, 1 out, 1 failed  0        0      0:01:00"}},
      {"no room",
       {Binkd("24 Dec", "2:5020/1", "OK"), Binkd("24 Dec", "2:5020/1", "failed")},
       {"  Total: 2 sessions, 0 in, 2 out, 1 failed",
        "                                         200      400      0:02:00"}},
      {"a call not connected",
       {Binkd("24 Dec", "2:5020/1", "OK"), UnconnectedCall{"24 Dec", "2:5020/9"}},
       {"  Total: 1 session, 0 in, 1 out, 1 call not connected",
        "                                         100      200      0:01:00"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = BinkdReportLinesFor(c.events);
    // The first total line belongs to the first day, as the all-days total comes later in the
    // report.
    const auto total = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("  Total:");
    });
    // Keeps the slice compared below within the lines. It also fails when no total line was found,
    // since the expected lines are never empty here.
    ASSERT_LE(total + static_cast<std::ptrdiff_t>(c.day_total.size()), lines.end()) << c.name;
    EXPECT_EQ(
        std::vector<std::string>(total, total + static_cast<std::ptrdiff_t>(c.day_total.size())),
        c.day_total)
        << c.name;
  }
}

TEST(TotalsReport, WorkedExampleWholeReport) {
  // The online times add up as 187 seconds for the first day, 127 + 5 = 132 or 0:02:12 for the
  // second, and 319 or 0:05:19 for all. Two sessions have no byte figures, so the all-days sums
  // carry the "*" and the note below explains it, while a day with no figure at all shows "n/a"
  // and not 0. The busiest day gets the full bar of 50 marks. The row cuts a system's name to 15
  // characters, the table of systems shows 20.
  const std::vector<std::string> expected = {
      "",
      "  -- Statistics for day: 05 Mar --",
      "",
      "  ---  ----- -----  --------------  -------- --------  ----- ------",
      "  Dir  Start End    System              Rcvd     Sent  Speed   Time",
      "  ---  ----- -----  --------------  -------- --------  ----- ------",
      "  In   21:14 21:17  9:99/1             18432     2048  14400   3:07",
      "  ---  ----- -----  --------------  -------- --------  ----- ------",
      "  Total: 1 session, 1 in, 0 out        18432     2048      0:03:07",
      "",
      "  -- Statistics for day: 06 Mar --",
      "",
      "  ---  ----- -----  --------------  -------- --------  ----- ------",
      "  Dir  Start End    System              Rcvd     Sent  Speed   Time",
      "  ---  ----- -----  --------------  -------- --------  ----- ------",
      "  Out  23:59 00:01  Lighthouse Poin      n/a      n/a   2400   2:07",
      "  Out  23:59 04:30  9:99/2               n/a      n/a    n/a   0:05",
      "  ---  ----- -----  --------------  -------- --------  ----- ------",
      "  Total: 2 sessions, 0 in, 2 out         n/a      n/a      0:02:12",
      "",
      "  -- Statistics for all days --",
      "",
      "  ---  ----- -----  --------------  -------- --------  ----- ------",
      "  Total: 3 sessions, 1 in, 2 out       18432*    2048*     0:05:19",
      "  * not every session gave this figure; the sum leaves those out",
      "",
      "  Bytes moved per day, received and sent:",
      "",
      "  05 Mar  ################################################## 20480",
      "  06 Mar                                                       n/a",
      "",
      "  System                Sessions       Rcvd        Sent     Online",
      "  --------------------  -------- ----------  ----------  ---------",
      "  9:99/1                       1      18432        2048    0:03:07",
      "  Lighthouse Point BBS         1        n/a         n/a    0:02:07",
      "  9:99/2                       1        n/a         n/a    0:00:05",
  };
  EXPECT_EQ(ReportLinesFor(kWorkedExample), expected);
}

TEST(TotalsReport, EmptyLogGetsNoTotals) {
  // Without a session there is no heading and no all-days block, although WriteClosingTotals is
  // still called.
  EXPECT_EQ(ReportLinesFor({}), std::vector<std::string>());
}

// A day's totals follow its last row, after the column-heading blocks that
// come every 14 rows, and before the next day's heading; a day that comes
// back later is a day of its own, as its heading is.
TEST(TotalsReport, TotalsFollowEachRunOfADay) {
  std::vector<SessionRecord> sessions;
  // Twenty rows are more than one block of 14, so the column headings repeat within the day, yet
  // the day gets a single total: 20 * 100 = 2000 bytes received and 20 * 60 seconds = 0:20:00. The
  // two single sessions after it bring the all-days sums to 2000 + 5 + 7 = 2012 and 200 + 5 + 5 +
  // 2 = 212 bytes.
  for (int index = 0; index < 20; ++index) {
    sessions.push_back(Session("In ", "10:00", "05 Mar", "10:01", "9:99/1", 100, 10, 2400, 60));
  }
  sessions.push_back(Session("Out", "11:00", "06 Mar", "11:01", "9:99/2", 5, 5, 2400, 1));
  sessions.push_back(Session("Out", "12:00", "05 Mar", "12:01", "9:99/2", 7, 7, 2400, 1));
  std::vector<std::string> totals_lines;
  for (const std::string& line : ReportLinesFor(sessions)) {
    if (line.starts_with("  -- Statistics") || line.starts_with("  Total:")) {
      totals_lines.push_back(line);
    }
  }
  const std::vector<std::string> expected = {
      "  -- Statistics for day: 05 Mar --",
      "  Total: 20 sessions, 20 in, 0 out      2000      200      0:20:00",
      "  -- Statistics for day: 06 Mar --",
      "  Total: 1 session, 0 in, 1 out            5        5      0:00:01",
      "  -- Statistics for day: 05 Mar --",
      "  Total: 1 session, 0 in, 1 out            7        7      0:00:01",
      "  -- Statistics for all days --",
      "  Total: 22 sessions, 20 in, 2 out      2012      212      0:20:02",
  };
  EXPECT_EQ(totals_lines, expected);
}

TEST(TotalsReport, HostileFiguresStayExactAndWithinTheWidth) {
  std::vector<SessionRecord> sessions;
  for (int index = 0; index < 3; ++index) {
    // Each figure is the 32-bit maximum, so three of them add up to 6442450941, which no longer
    // fits in 32 bits. As seconds that is 1789569:42:21. The name of 300 characters has to be cut
    // for the rows to stay within the width.
    sessions.push_back(Session("In ", "10:00", "05 Mar", "10:01", std::string(300, 'x'), 2147483647,
                               2147483647, 2147483647, 2147483647));
  }
  const std::vector<std::string> lines = ReportLinesFor(sessions);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 67U) << line;
  // The sums move right, and the online time onto a line of its own,
  // rather than lose a digit.
  const std::vector<std::string> all_days = {
      "  -- Statistics for all days --",
      "",
      "  ---  ----- -----  --------------  -------- --------  ----- ------",
      "  Total: 3 sessions, 3 in, 0 out  6442450941  6442450941",
      std::string(53, ' ') + "1789569:42:21",
  };
  // The comparison starts at the all-days heading, so the daily rows above it are checked for
  // their width alone.
  const auto found = std::find(lines.begin(), lines.end(), all_days.front());
  ASSERT_NE(found, lines.end());
  EXPECT_EQ(std::vector<std::string>(found, found + 5), all_days);
}

}  // namespace
}  // namespace corvane
