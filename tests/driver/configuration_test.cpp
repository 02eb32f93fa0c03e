/*
 * Feeds small settings files to ReadSettingsFile and checks the settings, the error count and the
 * console text that come back. ReadFile does the work for the tests: it writes the bytes to a
 * temporary directory, reads them and captures what is printed meanwhile. Most tables put
 * kComplete in front of the line under test, so that missing required keywords do not add errors
 * of their own.
 */
#include "driver/configuration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "io/text_file.h"
#include "support/console_capture.h"
#include "support/raises.h"
#include "support/temp_dir.h"
#include "text/runtime_error.h"

namespace corvane {
namespace {

using testing::ConsoleOutputOf;
using testing::RaisedBy;
using testing::TempDir;
using testing::WriteBytes;

struct ReadResult {
  ConfigurationRead read;
  std::string console;
};

// The directory lives until the function returns, so the file exists during the read. The result
// is assigned inside the lambda because ConsoleOutputOf itself returns the captured text. An error
// raised by the reader is expected to pass through to the caller, as ZoneMailHour needs.
ReadResult ReadFile(const std::string& bytes) {
  const TempDir dir;
  WriteBytes(dir.File("corvane.cfg"), bytes);
  ReadResult result;
  result.console =
      ConsoleOutputOf([&] { result.read = ReadSettingsFile(dir.File("corvane.cfg")); });
  return result;
}

// Holds both required keywords, so that it reads without an error. The closing CR LF lets a test
// append further lines directly.
constexpr std::string_view kComplete = "CORVANE binkley.log\r\nMSG report.txt\r\n";

// Paths are stored in capitals, with a second field for the spelling as written. Spaces around a
// value are dropped and those inside are kept, and a semicolon behind a value is part of it. The
// last line for a keyword wins, and a bare keyword empties the setting: without an N/A line the
// text is "n/a", with a bare one it is "".
TEST(ReadSettingsFile, ValuesOfSettingLines) {
  struct Case {
    std::string lines;
    // A pointer to member lets each row name the one setting it checks.
    std::string Settings::*field;
    std::string expected;
  };
  const Case cases[] = {
      {"corvane c:\\bt\\binkley.log\r\nMSG r\r\n", &Settings::LogPath, "C:\\BT\\BINKLEY.LOG"},
      {"CORVANE l\r\nMSG   c:\\out\\my report.txt   \r\n", &Settings::ReportPath,
       "C:\\OUT\\MY REPORT.TXT"},
      {"CORVANE l\r\nMSG   c:\\out\\my report.txt   \r\n", &Settings::ReportPathAsWritten,
       "c:\\out\\my report.txt"},
      {"CORVANE l\r\nMSG c:\\a.txt ; note\r\n", &Settings::ReportPath, "C:\\A.TXT ; NOTE"},
      {std::string(kComplete) + "HEADER h.txt\r\nHEADER\r\n", &Settings::HeaderPath, ""},
      {std::string(kComplete) + "footer f.txt\r\n", &Settings::FooterPath, "F.TXT"},
      {std::string(kComplete) + "N/A  no data\r\n", &Settings::MissingText, "no data"},
      {std::string(kComplete) + "n/a\r\n", &Settings::MissingText, ""},
      {std::string(kComplete), &Settings::MissingText, "n/a"},
      {"msg first.txt\r\nCORVANE l\r\nMsg second.txt\r\n", &Settings::ReportPath, "SECOND.TXT"},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadFile(c.lines);
    EXPECT_EQ(result.read.settings.*c.field, c.expected) << c.lines;
    EXPECT_EQ(result.read.ConfigErrorCount, 0) << c.lines;
    EXPECT_EQ(result.console, "") << c.lines;
  }
}

// -1 stands for a file without a ZMH line. A value of 40000 raises Overflow instead of being
// counted as a configuration error.
TEST(ReadSettingsFile, ZoneMailHour) {
  EXPECT_EQ(ReadFile(std::string(kComplete)).read.settings.ZoneMailHour, -1);
  EXPECT_EQ(ReadFile(std::string(kComplete) + "ZMH 3\r\n").read.settings.ZoneMailHour, 3);
  EXPECT_EQ(RaisedBy([] { ReadFile(std::string(kComplete) + "ZMH 40000\r\n"); }),
            ErrorCode::Overflow);
  // The read that raised may have left its channel taken in the program-wide table; closing every
  // file keeps that from reaching later tests.
  CloseAllFiles();
}

// Unknown keywords are reported while reading, in capitals, and missing required ones follow after
// the last line. Blank and comment lines count for nothing. A keyword ends at a space, not at a
// tab, so "HEADER\tx" is reported whole as one unknown word.
TEST(ReadSettingsFile, ErrorsAreReportedInOrderAndCounted) {
  struct Case {
    std::string file;
    std::string console;
    int count;
  };
  const Case cases[] = {
      {"", "! Binkley log path not defined (CORVANE)\n! Output message path not defined (MSG)\n",
       2},
      {"  ; comment\r\n     \r\nCORVANE l\r\n", "! Output message path not defined (MSG)\n", 1},
      {std::string(kComplete) + "Header: x\r\nHEADERS x\r\nHEADER\tx\r\nLOGFILE x\r\n",
       "! Unrecognised config keyword: HEADER:\n! Unrecognised config keyword: HEADERS\n"
       "! Unrecognised config keyword: HEADER\tX\n! Unrecognised config keyword: LOGFILE\n",
       4},
      {"bogus\r\nMSG r\r\n",
       "! Unrecognised config keyword: BOGUS\n"
       "! Binkley log path not defined (CORVANE)\n",
       2},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadFile(c.file);
    EXPECT_EQ(result.console, c.console) << c.file;
    EXPECT_EQ(result.read.ConfigErrorCount, c.count) << c.file;
  }
}

// The whole rest of the line is the value, so "ON OFF" is refused rather than read as ON. Case
// does not matter for accepted values, but a refused one is printed as it was written. A bare
// TOTALS switches back to Off without an error.
TEST(ReadSettingsFile, TotalsAndCsvKeywords) {
  struct Case {
    std::string lines;
    TotalsSetting totals;
    std::string console;  // the errors; the count is one per line
  };
  const Case cases[] = {
      {"", TotalsSetting::Off, ""},
      {"TOTALS ON", TotalsSetting::On, ""},
      {"totals on", TotalsSetting::On, ""},
      {"Totals   On  ", TotalsSetting::On, ""},
      {"TOTALS ON\r\nTOTALS OFF", TotalsSetting::Off, ""},
      {"TOTALS ON\r\nTOTALS", TotalsSetting::Off, ""},
      {"TOTALS yes", TotalsSetting::Off, "! Unrecognised TOTALS value: yes\n"},
      {"TOTALS ON OFF\r\nTOTALS 1", TotalsSetting::Off,
       "! Unrecognised TOTALS value: ON OFF\n! Unrecognised TOTALS value: 1\n"},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadFile(std::string(kComplete) + c.lines + "\r\n");
    EXPECT_EQ(result.read.settings.Totals, c.totals) << c.lines;
    EXPECT_EQ(result.console, c.console) << c.lines;
    // The expected count comes from the line feeds in the expected text: two refused values make
    // two lines and a count of 2.
    EXPECT_EQ(result.read.ConfigErrorCount, std::count(c.console.begin(), c.console.end(), '\n'))
        << c.lines;
  }

  const ReadResult csv = ReadFile(std::string(kComplete) + "csv  Night/Sessions.csv \r\n");
  EXPECT_EQ(csv.read.settings.CsvPath, "NIGHT/SESSIONS.CSV");
  EXPECT_EQ(csv.read.settings.CsvPathAsWritten, "Night/Sessions.csv");
  // A bare CSV line takes back the path set before it and is no error.
  const ReadResult none = ReadFile(std::string(kComplete) + "CSV a.csv\r\nCSV\r\n");
  EXPECT_EQ(none.read.settings.CsvPath, "");
  EXPECT_EQ(none.read.ConfigErrorCount, 0);
}

// Both ends of the range, 0 and 366, are accepted, and leading zeros are harmless: "007" gives 7.
// A refused value leaves 0. The twenty-digit number must end in the ordinary message too, not in
// an Overflow as with ZMH.
TEST(ReadSettingsFile, DaysKeyword) {
  struct Case {
    std::string line;
    int days;
    std::string console;
  };
  const std::string kError = "! Invalid DAYS value (a whole number from 0 to 366): ";
  const Case cases[] = {
      {"DAYS 1", 1, ""},
      {"days 366", 366, ""},
      {"DAYS 007", 7, ""},
      {"DAYS 0", 0, ""},
      {"DAYS", 0, ""},
      {"DAYS 367", 0, kError + "367\n"},
      {"DAYS 99999999999999999999", 0, kError + "99999999999999999999\n"},
      {"DAYS -1", 0, kError + "-1\n"},
      {"DAYS 7 days", 0, kError + "7 days\n"},
      {"DAYS 1.5", 0, kError + "1.5\n"},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadFile(std::string(kComplete) + c.line + "\r\n");
    EXPECT_EQ(result.read.settings.Days, c.days) << c.line;
    EXPECT_EQ(result.console, c.console) << c.line;
    EXPECT_EQ(result.read.ConfigErrorCount, c.console.empty() ? 0 : 1) << c.line;
  }
}

// A count carried over from the first read would make the second one 4.
TEST(ReadSettingsFile, CountStartsAfreshForEachFile) {
  EXPECT_EQ(ReadFile("").read.ConfigErrorCount, 2);
  EXPECT_EQ(ReadFile("").read.ConfigErrorCount, 2);
}

}  // namespace
}  // namespace corvane
