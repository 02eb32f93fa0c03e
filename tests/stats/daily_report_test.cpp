/*
 * Writes sessions through DailyReport to a real file, reads the bytes back and checks the layout.
 * ReportFor does the writing, LinesOf splits the bytes at CR LF, and ShapeOf reduces the lines to
 * letters so that paging can be checked apart from the text. The report remembers the day and the
 * rows since the last column heading, so its output depends on the order of the sessions. The last
 * test rebuilds each row from the plain column functions and compares.
 */
#include "stats/daily_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/text_file.h"
#include "stats/columns.h"
#include "support/plain_columns.h"
#include "support/temp_dir.h"
#include "text/numbers.h"

namespace corvane {
namespace {

using testing::Int32OrMissing;
using testing::TwoDigits;

// Exactly 67 characters, as wide as a full row. ShapeOf and the last test find the heading blocks
// by comparing whole lines with it, so it must match the report's own line to the character.
constexpr std::string_view kSeparator =
    "  ---  ----- -----  --------------  -------- --------  ----- ------";

// A complete session whose fields fit their columns; tests change single fields from here. The
// default 187 seconds is shown as 3:07.
SessionRecord Session(std::string day, std::int32_t seconds = 187) {
  SessionRecord record;
  record.Direction = "In ";
  record.StartTime = "21:14";
  record.Speed = 14400;
  record.Received = 18432;
  record.Sent = 2048;
  record.Day = std::move(day);
  record.EndTime = "21:17";
  record.Seconds = seconds;
  record.System = "9:99/1";
  return record;
}

// The report's bytes for these sessions, written to a real file.
std::string ReportFor(const std::vector<SessionRecord>& sessions,
                      std::string missing_text = "n/a") {
  testing::TempDir dir;
  const std::string path = dir.File("report.txt");
  const Channel channel = NextFreeChannel();
  // The channel has to be open before the report writes to it, and it is closed before the file is
  // read, so that no output is still on its way when the bytes are taken.
  OpenTextFile(path, channel, OpenMode::Writing);
  DailyReport report(channel, std::move(missing_text));
  for (const SessionRecord& session : sessions) report.SessionEnded(session);
  CloseChannels({channel});
  return testing::ReadBytes(path);
}

std::vector<std::string> LinesOf(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < report.size()) {
    // Splitting at the pair, not at LF alone, makes a line that ends in a bare LF run into the
    // next one and fail the comparison.
    const std::size_t end = report.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    // Without this stop, npos + 2 would wrap to 1 and the search would start over near the
    // beginning.
    if (end == std::string::npos) break;
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The report's shape: D for a day heading, B for a column-heading block, r
// for a row.
std::string ShapeOf(const std::string& report) {
  std::string shape;
  bool in_block = false;
  for (const std::string& line : LinesOf(report)) {
    // Separators come in pairs round the column headings. The first one counts the block and the
    // second ends it, and in_block keeps the heading line between them from being taken for a row.
    if (line == kSeparator) {
      if (!in_block) shape += 'B';
      in_block = !in_block;
    } else if (line.starts_with("  -- Statistics for day: ")) {
      shape += 'D';
    } else if (!line.empty() && !in_block) {
      shape += 'r';
    }
  }
  return shape;
}

// Each pair is a day and how many sessions in a row it has; the same day may come again later as a
// run of its own.
std::vector<SessionRecord> Days(const std::vector<std::pair<std::string, int>>& runs) {
  std::vector<SessionRecord> sessions;
  for (const auto& [day, count] : runs) {
    for (int i = 0; i < count; ++i) sessions.push_back(Session(day));
  }
  return sessions;
}

TEST(DailyReport, DayHeadingsAndHeadingBlocks) {
  struct Case {
    std::vector<std::pair<std::string, int>> days;
    std::string shape;
  };
  const std::string r14(14, 'r');
  // A heading block serves 14 rows: the 15th row gets a new block, and 30 rows split into 14, 14
  // and 2. A new day starts the count again, so 10 and 10 need no extra block although they make
  // 20. The last case shows that a day is compared with the one just before it, so 05 Mar gets a
  // second heading when it returns.
  const Case cases[] = {
      {{}, ""},
      {{{"05 Mar", 1}}, "DBr"},
      {{{"05 Mar", 14}}, "DB" + r14},
      {{{"05 Mar", 15}}, "DB" + r14 + "Br"},
      {{{"05 Mar", 30}}, "DB" + r14 + "B" + r14 + "Brr"},
      {{{"05 Mar", 10}, {"06 Mar", 10}}, "DB" + std::string(10, 'r') + "DB" + std::string(10, 'r')},
      {{{"05 Mar", 1}, {"06 Mar", 1}, {"05 Mar", 1}}, "DBrDBrDBr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapeOf(ReportFor(Days(c.days))), c.shape) << c.shape;
  }
}

TEST(DailyReport, DayHeadingLines) {
  const std::vector<std::string> lines = LinesOf(ReportFor({Session("05 Mar")}));
  // Stops the test on a wrong count, since the lines are then read by index: three for the day,
  // three for the column headings, one row.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  -- Statistics for day: 05 Mar --");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], kSeparator);
  EXPECT_EQ(lines[4], "  Dir  Start End    System              Rcvd     Sent  Speed   Time");
  EXPECT_EQ(lines[5], kSeparator);
  EXPECT_EQ(lines[6], "  In   21:14 21:17  9:99/1             18432     2048  14400   3:07");
}

TEST(DailyReport, DurationColumn) {
  struct Case {
    std::int32_t seconds;
    std::string shown;
  };
  // Minutes and seconds are quotient and remainder of a division by 60 that rounds towards zero,
  // each put in its column by the usual rules. So -65 gives -1 and -5, and the -1 is shown as
  // missing: "n/a:-5". -119 gives -1 and -59, of which the last two characters stay: "n/a:59".
  // 60000 is 1000 minutes, cut to "000".
  const Case cases[] =
      {
          {0, "  0:00"},       {7, "  0:07"},    {60, "  1:00"},    {187, "  3:07"},
          {3599, " 59:59"},    {6000, "100:00"}, {60000, "000:00"}, {-5, "  0:-5"},
          {-65, "n/a:-5"},     {-119, "n/a:59"}, {-120, " -2:00"},  {-3, "  0:-3"},
          {1966080, "768:00"},  // 32768 minutes: true minutes, cut from the left
      };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = LinesOf(ReportFor({Session("05 Mar", c.seconds)}));
    ASSERT_EQ(lines.size(), 7u);
    // The duration starts at 61: 20 places up to the system, then 15, 9, 9 and 7 for system,
    // received, sent and speed, and one blank.
    EXPECT_EQ(lines[6].substr(61), c.shown) << c.seconds;
  }
}

TEST(DailyReport, ColumnsNeverWiden) {
  // Every changed field is too long for its column or missing. Received keeps the last 9 of its 10
  // digits and speed the last 7 of 8, so columns may touch but the duration stays in place. The
  // missing text is cut in the same way: "not available" in 9 places leaves "available".
  SessionRecord record = Session("05 Mar");
  record.Received = 1234567890;
  record.Sent = -1;
  record.Speed = 12345678;
  record.System = "Lighthouse Point BBS";
  EXPECT_EQ(LinesOf(ReportFor({record})).back(),
            "  In   21:14 21:17  Lighthouse Poin234567890      n/a2345678   3:07");
  EXPECT_EQ(LinesOf(ReportFor({record}, "not available")).back(),
            "  In   21:14 21:17  Lighthouse Poin234567890available2345678   3:07");
  EXPECT_EQ(LinesOf(ReportFor({record}, "")).back(),
            "  In   21:14 21:17  Lighthouse Poin234567890         2345678   3:07");
}

TEST(DailyReport, RowIsShorterWhileDirectionAndStartAreUnknown) {
  // Direction and start are left empty, and the row closes up instead of padding them: 67 places
  // less 3 and 5 make 59. The figures that were not set are shown as missing.
  SessionRecord record;
  record.Day = "05 Mar";
  record.EndTime = "08:00";
  record.Seconds = 42;
  record.System = "9:99/2";
  const std::string row = LinesOf(ReportFor({record})).back();
  EXPECT_EQ(row, "     08:00  9:99/2               n/a      n/a    n/a   0:42");
  EXPECT_EQ(row.size(), 59u);
}

// A binkd session that began before the log did: its start and duration
// are the missing text, at their columns; a binkd row that has them is a
// row like any other.
TEST(DailyReport, BinkdRowWithoutStartAndDuration) {
  // With a status set, the empty start is filled with the missing text and the row keeps its full
  // width, unlike the row in the test before.
  SessionRecord record = Session("24 Dec", MissingNumber);
  record.Direction = "Out";
  record.StartTime = "";
  record.System = "2:5020/2";
  record.Status = "failed";
  SessionRecord known = Session("24 Dec", 75);
  known.Status = "OK";
  EXPECT_EQ(LinesOf(ReportFor({record, known})),
            (std::vector<std::string>{
                "", "  -- Statistics for day: 24 Dec --", "", std::string(kSeparator),
                "  Dir  Start End    System              Rcvd     Sent  Speed   Time",
                std::string(kSeparator),
                "  Out  n/a   21:17  2:5020/2           18432     2048  14400    n/a",
                "  In   21:14 21:17  9:99/1             18432     2048  14400   1:15"}));
  // The two columns cut the same text at opposite ends: the start keeps its first 5 characters,
  // "not a", and the duration its last 6, "ilable".
  EXPECT_EQ(LinesOf(ReportFor({record}, "not available")).back(),
            "  Out  not a 21:17  2:5020/2           18432     2048  14400 ilable");
}

// Every row, the full ones written piece by piece at their columns and the
// shorter ones alike, is the row the plain rules make of its pieces.
TEST(DailyReport, RowsAgreeWithThePlainRules) {
  // Direction, start and end go in as they are, so an empty one shortens the row just as the
  // report does. The records of this test have no status, which is why the missing text for an
  // unknown start has no place here.
  const auto by_the_rules = [](const SessionRecord& r, const std::string& missing) {
    const QuotientRemainder duration = DivideWithRemainder(r.Seconds, 60);
    return "  " + r.Direction + "  " + r.StartTime + " " + r.EndTime + "  " +
           AlignLeft(r.System, 15) + AlignRight(Int32OrMissing(r.Received, missing), 9) +
           AlignRight(Int32OrMissing(r.Sent, missing), 9) +
           AlignRight(Int32OrMissing(r.Speed, missing), 7) + " " +
           AlignRight(Int32OrMissing(duration.quotient, missing), 3) + ":" +
           TwoDigits(static_cast<std::int16_t>(duration.remainder));
  };
  const std::string directions[] = {"", "In ", "Out"};
  const std::string starts[] = {"", "21:14"};
  const std::string systems[] = {
      "", "x", "9:99/1", "Lighthouse Poin", "Lighthouse Point", "Lighthouse Point BBS"};
  // The figures reach both sides of the 9-place columns: 100000000 just fits and 1234567890 loses
  // its first digit. Among the seconds, 59999 gives 999:59, the most that three places of minutes
  // can show.
  const std::int32_t figures[] = {-1, 0, 7, 99999999, 100000000, 1234567890, -12345};
  const std::int32_t seconds[] = {0, 187, -65, 59999, 1966080};
  std::vector<SessionRecord> records;
  for (const std::string& direction : directions) {
    for (const std::string& start : starts) {
      for (std::size_t i = 0; i < std::size(figures); ++i) {
        SessionRecord record = Session("05 Mar", seconds[i % std::size(seconds)]);
        record.Direction = direction;
        record.StartTime = start;
        record.System = systems[i % std::size(systems)];
        record.Received = figures[i];
        // Shifting the index by one and two puts each figure once in each of the three columns,
        // next to different neighbours.
        record.Sent = figures[(i + 1) % std::size(figures)];
        record.Speed = figures[(i + 2) % std::size(figures)];
        records.push_back(record);
      }
    }
  }
  for (const std::string missing : {"n/a", "", "not available"}) {
    const std::vector<std::string> lines = LinesOf(ReportFor(records, missing));
    // One day heading of 3 lines, the rows, and 3 lines for each block begun. For the 3 x 2 x 7 =
    // 42 records that is 3 + 42 + 3 x 3 = 54.
    ASSERT_EQ(lines.size(), 3 + records.size() + 3 * ((records.size() + 13) / 14));
    std::size_t row = 0;
    for (std::size_t at = 3; at < lines.size(); ++at) {
      if (lines[at] == kSeparator) {
        // Together with the loop's own step this passes over the separator, the column headings
        // and the second separator.
        at += 2;
        continue;
      }
      ASSERT_LT(row, records.size());
      EXPECT_EQ(lines[at], by_the_rules(records[row], missing)) << row << " '" << missing << "'";
      ++row;
    }
    // Makes sure that no record was left without a row.
    EXPECT_EQ(row, records.size());
  }
}

}  // namespace
}  // namespace corvane
