// Runs the built corvane with "TOTALS" and checks its sums against sums
// made here, independently, from the same log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/site.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace corvane {
namespace {

using testing::BannerLines;
using testing::CrlfLines;
using testing::Example;
using testing::RunResult;
using testing::SetUpExampleSite;
using testing::Site;
using testing::StatusLine;

// What a Total row shows, with the time in seconds. A missing flag means that at least one session
// gave no figure for that direction, which is not the same as a sum of 0; the row shows it as a
// "*" after the sum.
struct Sums {
  long long sessions = 0, inbound = 0, outbound = 0;
  long long received = 0, sent = 0, seconds = 0;
  bool received_missing = false, sent_missing = false;
};

// The example's sums per day, read with sscanf from its regular lines.
std::vector<Sums> IndependentDaySums(const std::string& log) {
  std::vector<Sums> days;
  std::string day, direction;
  // -1 means no figure since the last finished session, so that a real 0 is not taken for a
  // missing one.
  long long received = -1, sent = -1;
  for (const std::string& line : CrlfLines(log)) {
    // Columns are fixed: day at 2, BINK at 18, message at 23, as in "+ 05 Mar 21:14:03 BINK Ring".
    // The length test comes first because compare throws when its start lies past the line's end.
    if (line.size() < 24 || line.compare(18, 4, "BINK") != 0) continue;
    const char* message = line.c_str() + 23;
    long long first = 0, second = 0;
    if (line.compare(23, 4, "Ring") == 0) direction = "In";
    if (line.compare(23, 7, "Dialing") == 0) direction = "Out";
    // %*d is neither stored nor counted, so 2 means both figures after the slashes were read:
    // "Received: 1/500 Sent: 2/900" gives 500 and 900.
    if (std::sscanf(message, "Received: %*d/%lld Sent: %*d/%lld", &first, &second) == 2) {
      received = first;
      sent = second;
    }
    // The Seconds line closes a session and books what was gathered since the one before, under
    // the day of this line.
    if (std::sscanf(message, "Seconds: %lld System:", &first) == 1) {
      // Only the latest day is compared, so a day that came back later in the log would get a
      // second entry.
      if (days.empty() || line.substr(2, 6) != day) days.emplace_back();
      day = line.substr(2, 6);
      Sums& sums = days.back();
      ++sums.sessions;
      sums.inbound += direction == "In" ? 1 : 0;
      sums.outbound += direction == "Out" ? 1 : 0;
      sums.seconds += first;
      if (received < 0) sums.received_missing = true;
      if (sent < 0) sums.sent_missing = true;
      sums.received += received < 0 ? 0 : received;
      sums.sent += sent < 0 ? 0 : sent;
      // Without this reset, a session that has no Received line would take over the figures of the
      // one before and not count as missing.
      received = sent = -1;
    }
  }
  return days;
}

// The sums a totals row shows.
Sums SumsInRow(const std::string& row) {
  // Groups 1 to 3 are the counts, 4 and 6 the two sums with their marks in 5 and 7, and 8 to 10
  // the hours, minutes and seconds.
  static const std::regex pattern(
      R"(  Total: (\d+) sessions?, (\d+) in, (\d+) out +(\d+)(\*?) +(\d+)(\*?) +(\d+):(\d\d):(\d\d) ?)");
  std::smatch match;
  EXPECT_TRUE(std::regex_match(row, match, pattern)) << row;
  // EXPECT_TRUE does not end the function, and stoll would throw on the empty text of an unmatched
  // group.
  if (match.empty()) return {};
  const auto number = [&](std::size_t group) { return std::stoll(match[group].str()); };
  // In the order of the fields of Sums; a time of 1:02:03 becomes 3600 + 120 + 3 = 3723 seconds.
  return {number(1),       number(2),      number(3),
          number(4),       number(6),      number(8) * 3600 + number(9) * 60 + number(10),
          match[5] == "*", match[7] == "*"};
}

void ExpectEqualSums(const Sums& shown, const Sums& made) {
  EXPECT_EQ(shown.sessions, made.sessions);
  EXPECT_EQ(shown.inbound, made.inbound);
  EXPECT_EQ(shown.outbound, made.outbound);
  EXPECT_EQ(shown.received, made.received);
  EXPECT_EQ(shown.sent, made.sent);
  EXPECT_EQ(shown.seconds, made.seconds);
  EXPECT_EQ(shown.received_missing, made.received_missing);
  EXPECT_EQ(shown.sent_missing, made.sent_missing);
}

TEST(TotalsKeyword, SumsOfTheBundledExampleMatchSumsMadeIndependently) {
  Site site;
  SetUpExampleSite(site, Example("binkley.log"), "TOTALS ON\r\n");
  const RunResult run = site.Run();
  ASSERT_EQ(run.exit_status, 0);
  const std::vector<std::string> lines = CrlfLines(site.Read("report.txt"));

  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    if (line.starts_with("  Total:")) rows.push_back(line);
    EXPECT_LE(line.size(), 67U) << line;
  }
  const std::vector<Sums> days = IndependentDaySums(Example("binkley.log"));
  ASSERT_EQ(days.size(), 4U);
  // One row per day and a last one for all days, five in all. It has to be an ASSERT, as the loop
  // below indexes rows by day.
  ASSERT_EQ(rows.size(), days.size() + 1);
  Sums all;
  for (std::size_t index = 0; index < days.size(); ++index) {
    SCOPED_TRACE(rows[index]);
    ExpectEqualSums(SumsInRow(rows[index]), days[index]);
    const Sums& day = days[index];
    all.sessions += day.sessions;
    all.inbound += day.inbound;
    all.outbound += day.outbound;
    all.received += day.received;
    all.sent += day.sent;
    all.seconds += day.seconds;
    // One day with a missing figure is enough to mark the row for all days.
    all.received_missing = all.received_missing || day.received_missing;
    all.sent_missing = all.sent_missing || day.sent_missing;
  }
  ExpectEqualSums(SumsInRow(rows.back()), all);
}

// Taking out what TOTALS adds leaves the report without it, byte for byte.
TEST(TotalsKeyword, AddsLinesAndChangesNoOther) {
  Site plain_site;
  SetUpExampleSite(plain_site, Example("binkley.log"), "");
  const RunResult plain = plain_site.Run();
  Site totals_site;
  SetUpExampleSite(totals_site, Example("binkley.log"), "TOTALS ON\r\n");
  const RunResult totals = totals_site.Run();
  EXPECT_EQ(totals.standard_output, plain.standard_output);

  std::string report = totals_site.Read("report.txt");
  // The section for all days is cut first, its own Total row included, which leaves the loop below
  // only the rows of single days.
  const std::size_t all_days = report.find("\r\n  -- Statistics for all days --");
  const std::size_t footer = report.find(Example("footer.txt"));
  ASSERT_NE(all_days, std::string::npos);
  ASSERT_NE(footer, std::string::npos);
  report.erase(all_days, footer - all_days);
  const std::string separator =
      "  ---  ----- -----  --------------  -------- --------  ----- ------\r\n";
  for (std::size_t total; (total = report.find("\r\n  Total: ")) != std::string::npos;) {
    // total is the line end in front of the row, which also ends the separator above it. Searching
    // backwards from there finds the nearest separator, and the erase runs to the end of the row's
    // own line.
    const std::size_t start = report.rfind(separator, total);
    report.erase(start, report.find("\r\n", total + 2) + 2 - start);
  }
  EXPECT_EQ(report, plain_site.Read("report.txt"));
}

// examples/totals.cfg reads binkley.log.1.gz, which must hold binkley.log.
TEST(TotalsKeyword, SecondBundledExampleShowsTheThreeExtensions) {
  Site site;
  for (const char* name : {"totals.cfg", "binkley.log.1.gz", "header.txt", "footer.txt"}) {
    site.Write(name, Example(name));
  }
  const RunResult run = site.Run({"-C", "totals.cfg"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output,
            BannerLines() + StatusLine("Using config file TOTALS.CFG") +
                StatusLine("Incorporating header HEADER.TXT") + StatusLine("Scanning logfile. ") +
                StatusLine("Incorporating footer FOOTER.TXT") +
                StatusLine("Output written to TOTALS.TXT") +
                StatusLine("Sessions written to SESSIONS.CSV") + StatusLine("Corvane complete."));

  Site plain_site;
  SetUpExampleSite(plain_site, Example("binkley.log"), "TOTALS ON\r\n");
  ASSERT_EQ(plain_site.Run().exit_status, 0);
  EXPECT_EQ(site.Read("totals.txt"), plain_site.Read("report.txt"));
  const std::string csv = site.Read("sessions.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 29);
}

// TOTALS without a value means off, the keyword's case does not matter, and the last of several
// lines counts: "TOTALS ON" followed by "TOTALS" gives the plain report.
TEST(TotalsKeyword, OffAloneOrInvalid) {
  Site plain_site;
  SetUpExampleSite(plain_site, Example("binkley.log"), "");
  const RunResult plain = plain_site.Run();
  for (const std::string line : {"TOTALS OFF", "TOTALS", "totals off", "TOTALS ON\r\nTOTALS"}) {
    Site site;
    SetUpExampleSite(site, Example("binkley.log"), line + "\r\n");
    const RunResult run = site.Run();
    EXPECT_EQ(run.exit_status, 0) << line;
    EXPECT_EQ(run.standard_output, plain.standard_output) << line;
    EXPECT_EQ(site.Read("report.txt"), plain_site.Read("report.txt")) << line;
  }

  Site site;
  // Both errors are listed before the run ends, and no report is left behind.
  SetUpExampleSite(site, Example("binkley.log"), "TOTALS daily\r\nBOGUS\r\n");
  const RunResult run = site.Run();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, BannerLines() + "! Unrecognised TOTALS value: daily\n" +
                                     "! Unrecognised config keyword: BOGUS\n" +
                                     StatusLine("2 config error(s) encountered."));
  EXPECT_FALSE(site.Exists("report.txt"));
}

}  // namespace
}  // namespace corvane
