// Runs the built corvane with "CSV" and reads the file back with Python's
// csv module, a reader that owes nothing to the writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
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
using testing::Example;
using testing::RunResult;
using testing::SetUpExampleSite;
using testing::Site;
using testing::StatusLine;

using Rows = std::vector<std::vector<std::string>>;

// Gives two lower-case digits per byte, so that any bytes can pass through a command line or a
// line of text. The cast matters where char is signed: 0x94 would be negative, and shifting it
// would give an index outside kDigits.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    hex += kDigits[static_cast<unsigned char>(byte) >> 4];
    hex += kDigits[static_cast<unsigned char>(byte) & 15];
  }
  return hex;
}

// Reverses Hex: "4b94" becomes the bytes 0x4b and 0x94. An empty text gives an empty string, and a
// single digit left over at the end is ignored.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
  }
  return bytes;
}

// Runs a Python program on the file and returns what it printed; nothing
// without python3.
std::optional<std::string> PythonOutput(const Site& site, const std::string& program,
                                        const std::string& argument) {
  // The shell's status is not zero when python3 is not found. Callers take the nullopt as the
  // reason to skip.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) return std::nullopt;
  site.Write("program.py", program);
  // The single quotes keep an empty argument as an argument, so sys.argv[1] exists for an empty
  // system name too. The program must not be given an argument with a single quote in it; the
  // callers pass paths and hex digits.
  const std::string command = "python3 '" + site.Path("program.py") + "' '" + argument + "' >'" +
                              site.Path("python.out") + "'";
  // An EXPECT, because ASSERT macros can't be used in a function that returns a value.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return site.Read("python.out");
}

// The CSV's records as Python's csv module reads them (strict RFC 4180
// quoting, UTF-8), each field as its UTF-8 bytes.
std::optional<Rows> ParsedByPython(const Site& site, std::string_view name) {
  // Each record becomes one line of fields such as "=61 =", which stands for "a" and an empty
  // field. The "=" keeps empty fields visible, and the hex digits keep blanks and line feeds
  // inside a field from being taken for separators.
  const std::optional<std::string> output = PythonOutput(site, R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.reader(f, strict=True):
        print(' '.join('=' + field.encode('utf-8').hex() for field in row))
)",
                                                         site.Path(name));
  if (!output) return std::nullopt;
  Rows rows;
  for (std::size_t start = 0; start < output->size();) {
    const std::size_t end = output->find('\n', start);
    rows.emplace_back();
    for (std::size_t field = start; field < end;) {
      // For the last field of a line, the next blank is on a later line or not found at all, so
      // the field is cut off at the line's end.
      const std::size_t field_end = std::min(output->find(' ', field), end);
      // Skips the "=" and decodes what follows; a lone "=" gives an empty field.
      rows.back().push_back(FromHex(output->substr(field + 1, field_end - field - 1)));
      field = field_end + 1;
    }
    start = end + 1;
  }
  return rows;
}

// Removes blanks at both ends and no other characters. A text of blanks alone becomes empty: the
// first erase takes everything, and the second starts at npos + 1, which is 0.
std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(CsvKeyword, TheExampleReadBackMatchesTheReportRowForRow) {
  Site site;
  SetUpExampleSite(site, Example("binkley.log"), "CSV sessions.csv\r\n");
  // The log's day texts have no year. Seen from 1 January 2027, the last March is that of 2026,
  // which is why the dates below are expected to begin with 2026-03.
  const RunResult run = site.Run({"--today", "2027-01-01"});
  ASSERT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output,
            BannerLines() + StatusLine("Incorporating header HEADER.TXT") +
                StatusLine("Scanning logfile. ") + StatusLine("Incorporating footer FOOTER.TXT") +
                StatusLine("Output written to REPORT.TXT") +
                StatusLine("Sessions written to SESSIONS.CSV") + StatusLine("Corvane complete."));

  const std::string bytes = site.Read("sessions.csv");
  EXPECT_TRUE(bytes.ends_with("\r\n"));
  for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    EXPECT_EQ(bytes[at - 1], '\r') << "line ends are CR LF";
  }
  const std::optional<Rows> rows = ParsedByPython(site, "sessions.csv");
  if (!rows) GTEST_SKIP() << "python3 is not installed";
  ASSERT_FALSE(rows->empty());
  EXPECT_EQ(rows->front(),
            (std::vector<std::string>{"day", "direction", "start", "end", "system", "received",
                                      "sent", "speed", "seconds", "date", "address", "status"}));

  // Each session row of the report against its CSV record.
  std::string day;
  // Record 0 holds the column names, so the sessions start at 1.
  std::size_t record = 1;
  std::string report = site.Read("report.txt");
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = report.find("\r\n", start);
    const std::string line = report.substr(start, end - start);
    start = end + 2;
    // The heading text is 25 characters long and the day follows it in six, such as "05 Mar". It
    // holds for the rows up to the next heading.
    if (line.starts_with("  -- Statistics for day: ")) day = line.substr(25, 6);
    // Skips everything but session rows: the column titles begin with "  Dir" and the rules with "
    // ---".
    if (!line.starts_with("  In ") && !line.starts_with("  Out")) continue;
    ASSERT_LT(record, rows->size());
    const std::vector<std::string>& fields = (*rows)[record++];
    SCOPED_TRACE(line);
    ASSERT_EQ(fields.size(), 12U);
    // A missing figure is "n/a" in the report and an empty field in the CSV.
    const auto figure = [](const std::string& shown) { return shown == "n/a" ? "" : shown; };
    EXPECT_EQ(fields[0], day);
    EXPECT_EQ(fields[1], Trimmed(line.substr(2, 3)));
    EXPECT_EQ(fields[2], line.substr(7, 5));
    EXPECT_EQ(fields[3], line.substr(13, 5));
    // The CSV has the system in full, while the report pads or cuts it to 15 characters, so the
    // field is brought to that width before comparing.
    EXPECT_EQ((fields[4] + std::string(15, ' ')).substr(0, 15), line.substr(20, 15));
    EXPECT_EQ(fields[5], figure(Trimmed(line.substr(35, 9))));
    EXPECT_EQ(fields[6], figure(Trimmed(line.substr(44, 9))));
    EXPECT_EQ(fields[7], figure(Trimmed(line.substr(53, 7))));
    const int seconds = std::stoi(fields[8]);
    // Builds the report's minutes and seconds: 187 gives 3, then 0 and 7, so "3:07".
    EXPECT_EQ(std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60 / 10) +
                  std::to_string(seconds % 10),
              Trimmed(line.substr(61)));
    EXPECT_EQ(fields[9], "2026-03-" + day.substr(0, 2));
    EXPECT_EQ(fields[11], "") << "a Binkley session has no status";
  }
  // Catches records without a row in the report; the ASSERT_LT in the loop catches rows without a
  // record.
  EXPECT_EQ(record, rows->size()) << "one record per session";
  EXPECT_EQ(record, 29U);
}

TEST(CsvKeyword, TextsAreQuotedWhereNeededAndConvertedFromCodePage437) {
  // The comma, the double quotes and the line feed force quoting. The bytes from 0x80 up are
  // letters and shades of code page 437 and must come out as UTF-8. The line feed stays inside its
  // log line because the log has CRs.
  const std::vector<std::string> systems = {
      "K\x94ln, Harbour", "The \"Driftwood\"", "Caf\x82 \xB0\xB1\xB2", "plain", "", "line\nfeed"};
  std::vector<std::string> log;
  for (const std::string& system : systems) {
    log.push_back("+ 05 Mar 21:17:32 BINK Seconds: 5 System: " + system);
  }
  Site site;
  SetUpExampleSite(site, Crlf(log), "CSV sessions.csv\r\n");
  ASSERT_EQ(site.Run().exit_status, 0);

  const std::optional<Rows> rows = ParsedByPython(site, "sessions.csv");
  if (!rows) GTEST_SKIP() << "python3 is not installed";
  ASSERT_EQ(rows->size(), systems.size() + 1);
  for (std::size_t index = 0; index < systems.size(); ++index) {
    // Python's own cp437 table makes the expected text, so the conversion is not checked against
    // itself. The name travels as hex digits to get past the shell unchanged.
    const std::optional<std::string> utf8 =
        PythonOutput(site, "import sys\nprint(bytes.fromhex(sys.argv[1]).decode('cp437'), end='')",
                     Hex(systems[index]));
    EXPECT_EQ((*rows)[index + 1][4], *utf8) << systems[index];
    EXPECT_EQ((*rows)[index + 1][1], "");  // before the log's first ring or dialing line
    EXPECT_EQ((*rows)[index + 1][5], "");  // no totals line: missing
  }
}

TEST(CsvKeyword, NeverOneOfTheRunsOtherFiles) {
  const std::string log = Example("binkley.log");
  struct Case {
    std::string csv_line;
    int code;
  };
  // A file in use is refused with code 55 whether it is named in another case or reached through a
  // link; a missing directory gives 76.
  const Case cases[] = {
      {"CSV binkley.log", 55}, {"CSV BINKLEY.LOG", 55},     {"CSV link.csv", 55},
      {"CSV CORVANE.CFG", 55}, {"CSV report.txt", 55},      {"CSV header.txt", 55},
      {"CSV footer.txt", 55},  {"CSV no/such/dir.csv", 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv_line);
    Site site;
    SetUpExampleSite(site, log, c.csv_line + "\r\n");
    // The link has a name of its own but leads to the log, so comparing names would not be enough
    // to protect it.
    std::filesystem::create_symlink(site.Path("binkley.log"), site.Path("link.csv"));
    const std::string config = site.Read("CORVANE.CFG");

    const RunResult run = site.Run();

    EXPECT_EQ(run.exit_status, 2);
    // The error comes before the header is announced, so the clash is found before any text is
    // copied or scanned.
    EXPECT_EQ(run.standard_output,
              BannerLines() + "! Runtime error: " + std::to_string(c.code) + "\n");
    EXPECT_EQ(site.Read("binkley.log"), log);
    EXPECT_EQ(site.Read("CORVANE.CFG"), config);
    EXPECT_EQ(site.Read("header.txt"), Example("header.txt"));
    EXPECT_EQ(site.Read("footer.txt"), Example("footer.txt"));
    EXPECT_EQ(site.Read("report.txt"), "");
  }
}

TEST(CsvKeyword, CreatedUnderTheNameAsWrittenOrReplaced) {
  Site site;
  SetUpExampleSite(site, Example("binkley.log"), "CSV Night.Csv\r\n");
  ASSERT_EQ(site.Run().exit_status, 0);
  EXPECT_TRUE(site.Exists("Night.Csv"));
  EXPECT_FALSE(site.Exists("NIGHT.CSV"));

  const std::string first = site.Read("Night.Csv");
  // Makes the old file longer than the new one, so that anything left over from it would show in
  // the comparison.
  site.Write("Night.Csv", first + first + "old lines\r\n");
  // The second run finds Night.Csv in spite of the different case and replaces it under its
  // existing name, instead of creating a second file.
  SetUpExampleSite(site, Example("binkley.log"), "CSV NIGHT.CSV\r\n");
  ASSERT_EQ(site.Run().exit_status, 0);
  EXPECT_EQ(site.Read("Night.Csv"), first);
  EXPECT_FALSE(site.Exists("NIGHT.CSV"));
}

TEST(CsvKeyword, AFailureMidScanKeepsTheLinesBefore) {
  const std::string session = "+ 05 Mar 21:17:32 BINK Seconds: 5 System: 9:99/1";
  Site site;
  // The fourth session's "1e99" is too large and stops the scan. The fifth is valid, so its
  // absence from the CSV shows that nothing after the failure is written.
  SetUpExampleSite(
      site,
      Crlf({session, session, session, "+ 05 Mar 21:20:00 BINK Seconds: 1e99 System: x", session}),
      "CSV sessions.csv\r\n");

  const RunResult run = site.Run({"--today", "2026-12-24"});

  EXPECT_EQ(run.exit_status, 2);
  EXPECT_TRUE(run.standard_output.ends_with("Scanning logfile. ! Runtime error: 6\n"))
      << run.standard_output;
  // The log has closing lines alone, so direction, start, received, sent and speed stay empty,
  // while the end time, the seconds, the date and the address can still be filled in.
  EXPECT_EQ(site.Read("sessions.csv"),
            Crlf({"day,direction,start,end,system,received,sent,speed,seconds,date,address,status",
                  "05 Mar,,,21:17,9:99/1,,,,5,2026-03-05,9:99/1,",
                  "05 Mar,,,21:17,9:99/1,,,,5,2026-03-05,9:99/1,",
                  "05 Mar,,,21:17,9:99/1,,,,5,2026-03-05,9:99/1,"}));
}

}  // namespace
}  // namespace corvane
