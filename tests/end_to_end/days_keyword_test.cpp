// Runs the built corvane with "DAYS" and "--today" and checks which
// sessions it keeps against counts made here from the log's lines; the CSV
// is read back by Python's csv module, by column name.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/site.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace corvane {
namespace {

using testing::BannerLines;
using testing::Crlf;
using testing::CrlfLines;
using testing::Example;
using testing::RunResult;
using testing::SetUpExampleSite;
using testing::Site;
using testing::StatusLine;

// Sessions per day text, counted from the log's closing lines.
std::map<std::string, int> ClosingLinesPerDay(const std::string& log) {
  // Works on the fixed columns of a Binkley line: the day at 2, "BINK" at 18 and the message at
  // 23. The length is tested first because compare throws when its position is past the end. A day
  // without sessions gets no entry, as in RowsPerDay, so the two maps can be compared directly.
  std::map<std::string, int> days;
  for (const std::string& line : CrlfLines(log)) {
    if (line.size() > 23 && line.compare(18, 4, "BINK") == 0 &&
        line.compare(23, 9, "Seconds: ") == 0 && line.find("System: ") != std::string::npos) {
      ++days[line.substr(2, 6)];
    }
  }
  return days;
}

// Rows per day heading of the report.
std::map<std::string, int> RowsPerDay(const std::string& report) {
  // A row counts for the last heading above it. The heading text takes 25 characters, and the next
  // six are the day. A day whose heading has no rows gets no entry.
  std::map<std::string, int> days;
  std::string day;
  for (const std::string& line : CrlfLines(report)) {
    if (line.starts_with("  -- Statistics for day: ")) day = line.substr(25, 6);
    if (line.starts_with("  In ") || line.starts_with("  Out")) ++days[day];
  }
  return days;
}

// The full console of a run that succeeds without a CSV. A DAYS window does not change it, even
// when it leaves no session.
std::string NormalConsole() {
  return BannerLines() + StatusLine("Incorporating header HEADER.TXT") +
         StatusLine("Scanning logfile. ") + StatusLine("Incorporating footer FOOTER.TXT") +
         StatusLine("Output written to REPORT.TXT") + StatusLine("Corvane complete.");
}

// The CSV's columns by name, one line per record, as Python's csv module
// reads them; nothing without python3.
std::optional<std::vector<std::string>> CsvColumns(const Site& site, const std::string& columns) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) return std::nullopt;
  // Columns are picked by the names in the first record, so their order in the file doesn't matter
  // here. An empty value leaves nothing after its bar: "01 Jan|2027-01-01|" has no address.
  site.Write("columns.py", R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.DictReader(f, strict=True):
        print('|'.join(row[name] for name in sys.argv[2].split(',')))
)");
  const std::string command = "python3 '" + site.Path("columns.py") + "' '" +
                              site.Path("sessions.csv") + "' '" + columns + "' >'" +
                              site.Path("columns.out") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> lines;
  const std::string output = site.Read("columns.out");
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = output.find('\n', start);
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A ring line and the closing line of one session.
std::string Closing(const std::string& day, const std::string& system) {
  // One string with two log lines and a CR LF between them; Crlf adds the end of the second. The
  // ring line gives the session its direction, which RowsPerDay needs to recognise the row.
  return "+ " + day + " 21:17:00 BINK Ring\r\n+ " + day +
         " 21:17:32 BINK Seconds: 60 System: " + system;
}

// A log over a month's end and the year's end, and into February.
const std::vector<std::string> kWinterDays = {"30 Dec", "31 Dec", "01 Jan", "02 Jan",
                                              "31 Jan", "01 Feb", "02 Feb"};

// Makes one session per day in the order of time, so the year changes between the second day and
// the third although no line says so.
std::string WinterLog() {
  std::vector<std::string> lines;
  for (const std::string& day : kWinterDays) lines.push_back(Closing(day, "9:99/1"));
  return Crlf(lines);
}

TEST(DaysKeyword, TheWindowKeepsTheDaysBeforeTheRun) {
  struct Case {
    std::string log;
    std::string today;
    std::string days;
    std::set<std::string> kept;
  };
  const std::string example = Example("binkley.log");
  // DAYS N keeps the N days before the run's date, not that date itself: 7 on 8 March covers 1 to
  // 7 March and leaves out the sessions of 08 Mar. DAYS 0 keeps them all. A day text takes the
  // year that puts it closest before the run, so on 1 January 2027 "31 Dec" is the day before.
  const Case cases[] = {
      {example, "2026-03-08", "1", {"07 Mar"}},
      {example, "2026-03-09", "1", {"08 Mar"}},
      {example, "2026-03-08", "7", {"05 Mar", "06 Mar", "07 Mar"}},
      {example, "2026-03-06", "7", {"05 Mar"}},
      {example, "2026-03-12", "2", {}},
      {example, "2026-03-20", "7", {}},
      {example, "2026-03-08", "0", {"05 Mar", "06 Mar", "07 Mar", "08 Mar"}},
      {WinterLog(), "2027-01-01", "1", {"31 Dec"}},
      {WinterLog(), "2027-01-02", "2", {"31 Dec", "01 Jan"}},
      {WinterLog(), "2027-02-01", "1", {"31 Jan"}},
      {WinterLog(), "2027-02-02", "7", {"31 Jan", "01 Feb"}},
      {WinterLog(), "2027-02-03", "366", {kWinterDays.begin(), kWinterDays.end()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("DAYS " + c.days + " --today " + c.today);
    Site site;
    SetUpExampleSite(site, c.log, "DAYS " + c.days + "\r\n");
    const RunResult run = site.Run({"--today", c.today});
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_output, NormalConsole());

    std::map<std::string, int> expected;
    // The expected counts come from the log itself; the case just says which days remain.
    for (const auto& [day, sessions] : ClosingLinesPerDay(c.log)) {
      if (c.kept.contains(day)) expected[day] = sessions;
    }
    EXPECT_EQ(RowsPerDay(site.Read("report.txt")), expected);
    // With no session left the run still succeeds, and the report is the header followed directly
    // by the footer.
    if (c.kept.empty()) {
      EXPECT_EQ(site.Read("report.txt"), Example("header.txt") + Example("footer.txt"));
      // The job says so rather than post an empty report in silence.
      EXPECT_TRUE(run.standard_error.starts_with("corvane: warning: binkley.log: "))
          << run.standard_error;
      EXPECT_NE(run.standard_error.find(" none in the days "), std::string::npos)
          << run.standard_error;
    } else {
      EXPECT_EQ(run.standard_error, "");
    }
  }
}

// "DD Mon" of the day this many days from now as a clock this many hours
// east of UTC shows it.
std::string DayTextFromNow(int hours_east, int days_from_now) {
  using namespace std::chrono;
  constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Moving the UTC time by the zone's hours and then rounding down to whole days gives the date on
  // that zone's clock. At 13:00 UTC, 14 hours east, it is already the next day.
  const year_month_day date{floor<days>(system_clock::now() + hours(hours_east)) +
                            days(days_from_now)};
  const unsigned day_number = static_cast<unsigned>(date.day());
  // Two digits with a leading zero, as in the log: 5 becomes "05". The months count from 1 and the
  // array from 0.
  return std::string{static_cast<char>('0' + day_number / 10),
                     static_cast<char>('0' + day_number % 10), ' '} +
         kMonths[static_cast<unsigned>(date.month()) - 1];
}

// Without --today the run's date is today's in local time: two zones 26
// hours apart never share the day before it.
TEST(DaysKeyword, TheRunsDateIsTodayInLocalTime) {
  // POSIX zone rules, which need no zone database: 14 hours east of UTC
  // and 12 west.
  const struct {
    // In a POSIX zone rule the number is what must be added to local time to reach UTC, so its
    // sign is the reverse of hours_east: "AHEAD-14" goes with 14.
    std::string zone;
    int hours_east;
  } zones[] = {{"AHEAD-14", 14}, {"BEHIND+12", -12}};
  std::vector<std::string> lines;
  // The dates are counted from UTC. Yesterday in either zone is at most two days before today in
  // UTC, so four days each way leave room to spare. Each day has one session, so a window of one
  // day must give exactly one row.
  for (int day = -4; day <= 4; ++day) lines.push_back(Closing(DayTextFromNow(0, day), "9:99/1"));
  for (const auto& zone : zones) {
    SCOPED_TRACE(zone.zone);
    Site site;
    SetUpExampleSite(site, Crlf(lines), "DAYS 1\r\n");
    const std::string before = DayTextFromNow(zone.hours_east, -1);
    testing::RunOptions options;
    // The zone is set for the program under test alone; the test works out its own dates from UTC.
    options.environment = {{"TZ", zone.zone}};
    ASSERT_EQ(site.RunWith(options).exit_status, 0);
    // A run over that zone's midnight may have taken either day.
    const std::string after = DayTextFromNow(zone.hours_east, -1);
    const std::map<std::string, int> rows = RowsPerDay(site.Read("report.txt"));
    // Comparing with both dates keeps the test from failing when midnight passes between the two
    // readings of the clock.
    EXPECT_TRUE(rows == (std::map<std::string, int>{{before, 1}}) ||
                rows == (std::map<std::string, int>{{after, 1}}))
        << before << ": " << site.Read("report.txt");
  }
}

// Without DAYS, or with DAYS 0, the run's date changes nothing.
TEST(DaysKeyword, TheWholeLogWithoutAWindow) {
  Site plain;
  SetUpExampleSite(plain, Example("binkley.log"), "");
  ASSERT_EQ(plain.Run().exit_status, 0);
  // DAYS without a value counts as no window and not as an error.
  for (const char* days : {"", "DAYS\r\n", "DAYS 0\r\n"}) {
    SCOPED_TRACE(days);
    Site site;
    SetUpExampleSite(site, Example("binkley.log"), days);
    // The date is years after the log's sessions, so the largest window, 366 days, would drop them
    // all if one were applied.
    const RunResult run = site.Run({"--today", "2030-01-01"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_output, NormalConsole());
    EXPECT_EQ(site.Read("report.txt"), plain.Read("report.txt"));
  }
}

TEST(DaysKeyword, DayTextsWithoutADateAreOutsideEveryWindow) {
  // Three of the four have no calendar date: a day of one digit, a month name that isn't one of
  // the English ones, and a 31 February. The window of 5 to 7 March therefore keeps the first
  // alone.
  const std::string log = Crlf({Closing("07 Mar", "a"), Closing("7 Mar ", "b"),
                                Closing("07 Mrz", "c"), Closing("31 Feb", "d")});
  Site site;
  SetUpExampleSite(site, log, "DAYS 3\r\n");
  ASSERT_EQ(site.Run({"--today", "2026-03-08"}).exit_status, 0);
  EXPECT_EQ(RowsPerDay(site.Read("report.txt")), (std::map<std::string, int>{{"07 Mar", 1}}));

  Site whole;
  SetUpExampleSite(whole, log, "");
  ASSERT_EQ(whole.Run({"--today", "2026-03-08"}).exit_status, 0);
  // Without a window such days still get their headings and rows, under the text as the log has
  // it.
  EXPECT_EQ(RowsPerDay(whole.Read("report.txt")).size(), 4u);
}

TEST(DaysKeyword, TheAllDaysBlockCoversTheWindowAndNamesItsDates) {
  struct Case {
    std::string days;
    std::string heading;
  };
  // The heading gives the window's own dates, not those of the sessions found: it says 01 Mar
  // although the log starts on 05 Mar. A window of one day has a single date, and DAYS 0 has none.
  const Case cases[] = {
      {"1", "  -- Statistics for all days, 07 Mar 2026 --"},
      {"7", "  -- Statistics for all days, 01 Mar 2026 to 07 Mar 2026 --"},
      {"0", "  -- Statistics for all days --"},
  };
  const std::map<std::string, int> per_day = ClosingLinesPerDay(Example("binkley.log"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    Site site;
    SetUpExampleSite(site, Example("binkley.log"), "TOTALS ON\r\nDAYS " + c.days + "\r\n");
    ASSERT_EQ(site.Run({"--today", "2026-03-08"}).exit_status, 0);
    const std::vector<std::string> lines = CrlfLines(site.Read("report.txt"));
    const auto heading = std::find(lines.begin(), lines.end(), c.heading);
    ASSERT_NE(heading, lines.end());
    int sessions = 0;
    for (const auto& [day, count] : per_day) {
      // The log covers 05 to 08 Mar. One day before 8 March leaves 07 Mar, seven days leave all
      // but 08 Mar, and 0 leaves everything.
      if (c.days == "0" || day == "07 Mar" || (c.days == "7" && day != "08 Mar")) {
        sessions += count;
      }
    }
    ASSERT_LT(heading + 3, lines.end());
    EXPECT_TRUE((heading + 3)->starts_with("  Total: " + std::to_string(sessions) + " sessions"))
        << *(heading + 3);
  }
}

// binkd's calls that never connected are counted by the window's days too:
// the one of 06 Mar only when the window holds that day.
TEST(DaysKeyword, CallsThatNeverConnectedCountInTheirWindowOnly) {
  // The number in brackets ties an incoming line to its "done" line, so [5] and [9] are one
  // session each. The failed calls [6], [7] and [8] have no session. The log has no CR, so its LFs
  // end the lines.
  const std::string log =
      "+ 06 Mar 10:00:00 [5] incoming session with 127.0.0.1\n"
      "+ 06 Mar 10:00:09 [5] done (from 2:5020/2@fidonet, OK, S/R: 0/1 (0/10 bytes))\n"
      "? 06 Mar 10:03:00 [6] connection to 2:5020/9@fidonet failed: Connection refused\n"
      "? 07 Mar 10:03:00 [7] connection to 2:5020/9@fidonet failed: Connection refused\n"
      "? 07 Mar 10:04:00 [8] connection to 2:5020/8@fidonet failed: Connection refused\n"
      "+ 07 Mar 10:05:00 [9] incoming session with 127.0.0.1\n"
      "+ 07 Mar 10:05:09 [9] done (from 2:5020/2@fidonet, OK, S/R: 0/1 (0/10 bytes))\n";
  struct Case {
    std::string days;
    std::string all_days_total;
  };
  // One day holds session [9] and the calls [7] and [8]. Two days add session [5] and call [6],
  // which makes 2 sessions and 3 calls.
  const Case cases[] = {
      {"1", "  Total: 1 session, 1 in, 0 out, 2 calls not connected"},
      {"2", "  Total: 2 sessions, 2 in, 0 out, 3 calls not connected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    Site site;
    SetUpExampleSite(site, log, "TOTALS ON\r\nDAYS " + c.days + "\r\n");
    ASSERT_EQ(site.Run({"--today", "2026-03-08"}).exit_status, 0);
    const std::vector<std::string> lines = CrlfLines(site.Read("report.txt"));
    // Searched by its beginning, because the rest of the heading names the window's dates and
    // differs between the cases.
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("  -- Statistics for all days");
    });
    ASSERT_LT(heading + 3, lines.end());
    EXPECT_TRUE((heading + 3)->starts_with(c.all_days_total)) << *(heading + 3);
  }
}

TEST(DaysKeyword, TheCsvHoldsTheSameSessionsWithTheirDatesAndAddresses) {
  std::vector<std::string> lines;
  // Different ways to write a system. The address is taken from behind a name or in front of a
  // domain, and leading zeros and a point of 0 are dropped: "9:099/001.0" becomes 9:99/1. A name
  // without an address leaves the field empty.
  const std::vector<std::string> systems = {"Tern Island @ 9:99/1", "9:99/1@fidonet",
                                            "Lighthouse Point BBS", "Gull Rock @ 2:250/10.5@amiga",
                                            "9:099/001.0",          "Tern Island @ 9:99/1"};
  for (std::size_t index = 0; index < kWinterDays.size(); ++index) {
    // There are seven days and six systems, so the last day starts again with the first system.
    lines.push_back(Closing(kWinterDays[index], systems[index % systems.size()]));
  }
  // This day text has no date, so the record appears with an empty date under DAYS 0 and in none
  // of the windows.
  lines.push_back(Closing("7 Feb ", "9:99/7"));
  const struct {
    std::string days;
    std::vector<std::string> records;
  } cases[] = {
      {"0",
       {"30 Dec|2026-12-30|9:99/1", "31 Dec|2026-12-31|9:99/1", "01 Jan|2027-01-01|",
        "02 Jan|2027-01-02|2:250/10.5", "31 Jan|2027-01-31|9:99/1", "01 Feb|2027-02-01|9:99/1",
        "02 Feb|2027-02-02|9:99/1", "7 Feb ||9:99/7"}},
      {"35",
       {"30 Dec|2026-12-30|9:99/1", "31 Dec|2026-12-31|9:99/1", "01 Jan|2027-01-01|",
        "02 Jan|2027-01-02|2:250/10.5", "31 Jan|2027-01-31|9:99/1", "01 Feb|2027-02-01|9:99/1"}},
      {"2", {"31 Jan|2027-01-31|9:99/1", "01 Feb|2027-02-01|9:99/1"}},
      {"31",
       {"02 Jan|2027-01-02|2:250/10.5", "31 Jan|2027-01-31|9:99/1", "01 Feb|2027-02-01|9:99/1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("DAYS " + c.days);
    Site site;
    SetUpExampleSite(site, Crlf(lines), "CSV sessions.csv\r\nDAYS " + c.days + "\r\n");
    ASSERT_EQ(site.Run({"--today", "2027-02-02"}).exit_status, 0);
    const std::optional<std::vector<std::string>> records = CsvColumns(site, "day,date,address");
    if (!records) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(*records, c.records);
  }
}

// The log names 9:99/1 four times as "Tern Island @ 9:99/1" and twice as
// "9:99/1@9": one row of the systems table, and no other row names it.
TEST(DaysKeyword, TernIslandIsOneSystemInTheBundledExample) {
  Site site;
  SetUpExampleSite(site, Example("binkley.log"), "TOTALS ON\r\n");
  ASSERT_EQ(site.Run().exit_status, 0);
  const std::vector<std::string> lines = CrlfLines(site.Read("report.txt"));
  const auto table = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("  System      ");
  });
  ASSERT_NE(table, lines.end());
  std::vector<std::string> rows;
  // The first two lines of the table are its titles and the rule below them. The table ends at the
  // first line that doesn't begin with two blanks.
  for (auto line = table + 2; line != lines.end() && line->starts_with("  "); ++line) {
    // The blank after the address keeps longer ones, such as 9:99/12, from matching.
    if (line->find("9:99/1 ") != std::string::npos || line->find("Tern") != std::string::npos) {
      rows.push_back(*line);
    }
  }
  ASSERT_EQ(rows.size(), 1u);
  // The 6 is the four sessions under the name and the two under the bare address, added up in one
  // row that shows both.
  EXPECT_TRUE(rows[0].starts_with("  9:99/1 Tern Island           6 ")) << rows[0];
}

TEST(DaysKeyword, ErrorsOfTheValueAndOfTheDate) {
  Site site;
  // 367 is just above the largest value allowed. Both lines are reported, each with its value as
  // written, before the run stops with status 1.
  SetUpExampleSite(site, Example("binkley.log"), "DAYS 367\r\nDAYS week\r\n");
  RunResult run = site.Run({"--today", "2026-03-08"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, BannerLines() +
                                     "! Invalid DAYS value (a whole number from 0 to 366): 367\n" +
                                     "! Invalid DAYS value (a whole number from 0 to 366): week\n" +
                                     StatusLine("2 config error(s) encountered."));
  EXPECT_FALSE(site.Exists("report.txt"));

  // A missing value, a 29 February in a year without one, a date in the log's form, and a word
  // after a "-C" that is itself correct.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--today"},
                                             {"--today", "2026-02-29"},
                                             {"--today", "08 Mar"},
                                             {"-C", "CORVANE.CFG", "--today", "tomorrow"}}) {
    SCOPED_TRACE(arguments.back());
    run = site.Run(arguments);
    // The site still has the configuration with the two DAYS errors, yet the status is 64 and not
    // 1, and the console lacks even the banner. So "--today" is checked before the configuration
    // is reported on.
    EXPECT_EQ(run.exit_status, 64);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_TRUE(run.standard_error.starts_with("corvane: --today")) << run.standard_error;
    EXPECT_FALSE(site.Exists("report.txt"));
  }
}

}  // namespace
}  // namespace corvane
