// Runs the built corvane in a temporary directory and checks what a sysop
// sees: the console, the report's bytes and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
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
using testing::RunResult;
using testing::Site;
using testing::StatusLine;

// Three sessions, each closed by a line with "Seconds:" and "System:". The report files a session
// under the day of that closing line, so the call dialed at 23:58 on 05 Mar and closed at 00:01 on
// 06 Mar counts for 06 Mar. The second session has no totals line, and the third has nothing but
// its closing line.
const std::vector<std::string> kExampleLog = {
    "+ 05 Mar 21:14:03 BINK Ring",
    "+ 05 Mar 21:14:20 BINK Connect 14400/ARQ/V42BIS",
    "  05 Mar 21:14:22 BINK Remote site answered",
    "  05 Mar 21:15:40 XFER Checking inbound area",
    "----------",
    "+ 05 Mar 21:17:31 BINK Received: 2/18432 Sent: 1/2048 CPS: 110 Total: 20480",
    "+ 05 Mar 21:17:32 BINK Seconds: 187 System: 9:99/1@9",
    "+ 05 Mar 23:58:50 BINK Dialing",
    "+ 05 Mar 23:59:05 BINK Connect 2400",
    "+ 06 Mar 00:01:12 BINK Seconds: 127 System: Lighthouse Point BBS",
    "+ 06 Mar 04:30:00 BINK Seconds: 5 System: 9:99/2",
};

// What kExampleLog must give. Start is the time of the connect line, not of the dialing line
// (23:59, not 23:58). The last session, with no such lines of its own, shows the direction and
// start of the one before it, but not its speed. 187 seconds read 3:07, the "@9" is dropped from
// the address, and the longer system name is cut to 15 characters.
const std::vector<std::string> kExampleReport = {
    "",
    "  -- Statistics for day: 05 Mar --",
    "",
    "  ---  ----- -----  --------------  -------- --------  ----- ------",
    "  Dir  Start End    System              Rcvd     Sent  Speed   Time",
    "  ---  ----- -----  --------------  -------- --------  ----- ------",
    "  In   21:14 21:17  9:99/1             18432     2048  14400   3:07",
    "",
    "  -- Statistics for day: 06 Mar --",
    "",
    "  ---  ----- -----  --------------  -------- --------  ----- ------",
    "  Dir  Start End    System              Rcvd     Sent  Speed   Time",
    "  ---  ----- -----  --------------  -------- --------  ----- ------",
    "  Out  23:59 00:01  Lighthouse Poin      n/a      n/a   2400   2:07",
    "  Out  23:59 04:30  9:99/2               n/a      n/a    n/a   0:05",
};

TEST(Corvane, WorkedExampleByteForByte) {
  Site site;
  // The ";" line is skipped. The file names are in lower case here and in upper case in the
  // expected console lines, yet the files are found under the spelling they have.
  site.Write("corvane.cfg", Crlf({"; nightly statistics", "CORVANE binkley.log", "MSG report.txt",
                                  "HEADER header.txt", "FOOTER footer.txt"}));
  site.Write("binkley.log", Crlf(kExampleLog));
  site.Write("header.txt", "Session report\r\n\r\n");
  site.Write("footer.txt", "-- end --");  // no line end: the copy adds one

  const RunResult run = site.Run({"-c", "corvane.cfg"});

  EXPECT_EQ(run.exit_status, 0);
  // The whole console is compared, so the order counts as well: header, scan, footer, then the
  // name of the report. The blank after "Scanning logfile." belongs to that line.
  EXPECT_EQ(run.standard_output,
            BannerLines() + StatusLine("Using config file CORVANE.CFG") +
                StatusLine("Incorporating header HEADER.TXT") + StatusLine("Scanning logfile. ") +
                StatusLine("Incorporating footer FOOTER.TXT") +
                StatusLine("Output written to REPORT.TXT") + StatusLine("Corvane complete."));
  EXPECT_EQ(run.standard_error, "");
  // The header already ends in CR LF and gains nothing, while the footer gets the line end it
  // lacked.
  EXPECT_EQ(site.Read("report.txt"),
            "Session report\r\n\r\n" + Crlf(kExampleReport) + "-- end --\r\n");
}

// A log that lost its CRs on the way to Linux reads as it did with them;
// one CR in its first 64 KiB keeps every LF before it inside one line, as
// ever. The header and footer are copied as they are, LF and all.
TEST(Corvane, LogStartChoosesItsLineEnds) {
  // Puts the given end after each line, the last one included, so the logs of the first two cases
  // differ in their line ends alone.
  const auto joined = [](std::string_view end) {
    std::string log;
    for (const std::string& line : kExampleLog) log += line + std::string(end);
    return log;
  };
  // The two files end in a bare LF, which does not count as a line end for the copy: it still adds
  // CR LF after it.
  const std::string header = "head\nline\n\r\n";
  const std::string footer = "foot\nline\n\r\n";
  struct Case {
    std::string name;
    std::string log;
    std::string report;
  };
  // In the last case the closing CR LF turns the whole log into one line. No session's closing
  // line is recognised then, so the header and footer stand alone, and the run still ends with
  // status 0.
  const Case cases[] = {
      {"CrsStripped", joined("\n"), header + Crlf(kExampleReport) + footer},
      {"LoneCrs", joined("\r"), header + Crlf(kExampleReport) + footer},
      {"OneCrLfAtTheEnd", joined("\n") + "\r\n", header + footer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    // The configuration has bare LFs as well and is still read as four separate lines.
    site.Write("CORVANE.CFG", "CORVANE binkley.log\nMSG report.txt\nHEADER h.txt\nFOOTER f.txt\n");
    site.Write("binkley.log", c.log);
    site.Write("h.txt", "head\nline\n");
    site.Write("f.txt", "foot\nline\n");

    const RunResult run = site.Run();

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(site.Read("report.txt"), c.report);
  }
}

TEST(Corvane, CommandLineChoosesTheConfigurationFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::string using_line;  // empty: not printed
    std::string report;      // the report the chosen configuration names
  };
  // "-C" counts in either case, with its path attached or as the next argument, and even inside a
  // word: "X-CY" chooses "Y". The first "-C" wins and later words are ignored. A path without "-C"
  // chooses nothing, so the default CORVANE.CFG is read and no "Using config file" line appears.
  const Case cases[] = {
      {{}, "", "default.txt"},
      {{"   "}, "", "default.txt"},
      {{"-C", "my.cfg"}, "MY.CFG", "my.txt"},
      {{"-c", "my.cfg"}, "MY.CFG", "my.txt"},
      {{"-Cmy.cfg"}, "MY.CFG", "my.txt"},
      {{"-C", "my.cfg", "other", "words"}, "MY.CFG", "my.txt"},
      {{"/x", "-C", "a.cfg", "-C", "b.cfg"}, "A.CFG", "a.txt"},
      {{"X-CY"}, "Y", "y.txt"},
      {{"my.cfg"}, "", "default.txt"},
  };
  for (const Case& c : cases) {
    Site site;
    site.Write("binkley.log", "");
    // Each configuration names a report of its own, so the report found after the run tells which
    // configuration was read.
    site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG default.txt\r\n");
    site.Write("my.cfg", "CORVANE binkley.log\r\nMSG my.txt\r\n");
    site.Write("A.cfg", "CORVANE binkley.log\r\nMSG a.txt\r\n");
    site.Write("b.cfg", "CORVANE binkley.log\r\nMSG b.txt\r\n");
    site.Write("y", "CORVANE binkley.log\r\nMSG y.txt\r\n");

    const RunResult run = site.Run(c.arguments);

    const std::string using_line =
        c.using_line.empty() ? "" : StatusLine("Using config file " + c.using_line);
    EXPECT_EQ(run.exit_status, 0) << c.report;
    // Just the beginning is compared, because a later line names the report, which differs between
    // the cases.
    EXPECT_TRUE(run.standard_output.starts_with(BannerLines() + using_line +
                                                StatusLine("Scanning logfile. ")))
        << run.standard_output;
    EXPECT_TRUE(site.Exists(c.report)) << c.report;
  }
}

TEST(Corvane, CommandLineEdges) {
  Site site;
  // The site is empty, so falling back to CORVANE.CFG would give code 53 and a "! File:" line.
  // Code 52 without that line shows that the empty path itself was tried.
  const RunResult alone = site.Run({"-C"});
  EXPECT_EQ(alone.exit_status, 2);
  EXPECT_EQ(alone.standard_output,
            BannerLines() + StatusLine("Using config file ") + "! Runtime error: 52\n");

  // A tab is not a blank: it stays in front of the path, which no file has.
  const RunResult tab = site.Run({"-C\tmy.cfg"});
  EXPECT_EQ(tab.exit_status, 2);
  // The code is 64, as for a path with ";" in it, and not the 53 of a file that is missing.
  EXPECT_EQ(tab.standard_output,
            BannerLines() + StatusLine("Using config file \tMY.CFG") + "! Runtime error: 64\n");
}

// Runs one configuration file in a site with a log, a header and a footer.
struct ConfiguredRun {
  RunResult run;
  std::string report;  // empty when no report was written
};

// The configuration goes to CORVANE.CFG, so the run needs no arguments. A configuration has to
// name report.txt for its report to be returned; one written under another name is not looked at.
ConfiguredRun RunConfiguration(const std::string& configuration) {
  Site site;
  site.Write("binkley.log", Crlf(kExampleLog));
  site.Write("header.txt", "HEAD\r\n");
  site.Write("other.txt", "OTHER\r\n");
  site.Write("CORVANE.CFG", configuration);
  ConfiguredRun result{site.Run(), ""};
  // The report is read before the function returns because the site is local to it. A missing
  // report and an empty one both come back as "".
  if (site.Exists("report.txt")) result.report = site.Read("report.txt");
  return result;
}

// The two keywords a configuration can't do without. It ends in CR LF, so that a test can append
// its own lines directly.
constexpr std::string_view kComplete = "CORVANE binkley.log\r\nMSG report.txt\r\n";

TEST(Configuration, LinesThatAreAccepted) {
  struct Case {
    std::string line;
    std::string console_after_banner;
    std::string report_begins;
  };
  const std::string scanned = StatusLine("Scanning logfile. ") +
                              StatusLine("Output written to REPORT.TXT") +
                              StatusLine("Corvane complete.");
  // Blank lines and ";" lines are skipped, also with blanks in front. Keywords and file names
  // match in any case, and blanks around the value are dropped. A repeated HEADER replaces the
  // earlier one, and a HEADER without a value takes it back, so nothing is announced or copied.
  const Case cases[] = {
      {"", scanned, "\r\n  -- Statistics"},
      {"     ", scanned, "\r\n  -- Statistics"},
      {"; HEADER header.txt", scanned, "\r\n  -- Statistics"},
      {"   ; HEADER header.txt", scanned, "\r\n  -- Statistics"},
      {"ZMH 3", scanned, "\r\n  -- Statistics"},
      {"HEADER header.txt", StatusLine("Incorporating header HEADER.TXT") + scanned, "HEAD\r\n"},
      {"header   Header.TXT   ", StatusLine("Incorporating header HEADER.TXT") + scanned,
       "HEAD\r\n"},
      {"HEADER header.txt\r\nHeader other.txt",
       StatusLine("Incorporating header OTHER.TXT") + scanned, "OTHER\r\n"},
      {"HEADER header.txt\r\nHEADER", scanned, "\r\n  -- Statistics"},
  };
  for (const Case& c : cases) {
    const ConfiguredRun result = RunConfiguration(std::string(kComplete) + c.line + "\r\n");
    EXPECT_EQ(result.run.exit_status, 0) << c.line;
    EXPECT_EQ(result.run.standard_output, BannerLines() + c.console_after_banner) << c.line;
    EXPECT_TRUE(result.report.starts_with(c.report_begins)) << c.line;
  }
}

TEST(Configuration, MissingTextIsKeptAsWritten) {
  struct Case {
    std::string line;
    std::string shown;  // the received column of the midnight session
  };
  // The text is set to the right in nine columns: "no data" has seven characters and gets two
  // blanks in front. N/A without a value is not the same as no N/A line: it leaves the column
  // blank instead of showing "n/a".
  const Case cases[] = {
      {"", "      n/a"},
      {"N/A  no data", "  no data"},
      {"n/a", "         "},
      {"N/A -", "        -"},
  };
  for (const Case& c : cases) {
    const ConfiguredRun result = RunConfiguration(std::string(kComplete) + c.line + "\r\n");
    ASSERT_EQ(result.run.exit_status, 0) << c.line;
    // These 35 characters come before the received column. The midnight session serves here
    // because it has no totals line, so its received figure is missing.
    const std::string row = "  Out  23:59 00:01  Lighthouse Poin" + c.shown;
    EXPECT_NE(result.report.find(row), std::string::npos) << c.line << "\n" << result.report;
  }
}

TEST(Configuration, ErrorsAreCountedAndStopTheRun) {
  struct Case {
    std::string file;
    std::string console_after_banner;
  };
  // The keyword ends at the first blank and is shown in upper case: "also bogus" is reported as
  // ALSO. A tab or colon does not end it, so "HEADER\tx" is one unknown word. Reading goes on
  // after an error, and the required keywords are checked at the end, which gives the last case
  // two unknown words and one missing path, 3 in all.
  const Case cases[] = {
      {"", "! Binkley log path not defined (CORVANE)\n! Output message path not defined (MSG)\n" +
               StatusLine("2 config error(s) encountered.")},
      {"; only a comment\r\n",
       "! Binkley log path not defined (CORVANE)\n! Output message path not defined (MSG)\n" +
           StatusLine("2 config error(s) encountered.")},
      {"CORVANE binkley.log\r\n",
       "! Output message path not defined (MSG)\n" + StatusLine("1 config error(s) encountered.")},
      {std::string(kComplete) + "LOGFILE x\r\n",
       "! Unrecognised config keyword: LOGFILE\n" + StatusLine("1 config error(s) encountered.")},
      {std::string(kComplete) + "Header: x\r\nHEADERS x\r\nHEADER\tx\r\n",
       "! Unrecognised config keyword: HEADER:\n! Unrecognised config keyword: HEADERS\n"
       "! Unrecognised config keyword: HEADER\tX\n" +
           StatusLine("3 config error(s) encountered.")},
      {"bogus\r\nMSG report.txt\r\nalso bogus\r\n",
       "! Unrecognised config keyword: BOGUS\n! Unrecognised config keyword: ALSO\n"
       "! Binkley log path not defined (CORVANE)\n" +
           StatusLine("3 config error(s) encountered.")},
  };
  for (const Case& c : cases) {
    const ConfiguredRun result = RunConfiguration(c.file);
    // Counted configuration errors end with status 1, runtime errors with 2.
    EXPECT_EQ(result.run.exit_status, 1) << c.file;
    EXPECT_EQ(result.run.standard_output, BannerLines() + c.console_after_banner) << c.file;
    EXPECT_EQ(result.report, "") << "no report is written after configuration errors";
  }
}

TEST(Configuration, LastLineWinsAndKeywordsIgnoreCase) {
  // RunConfiguration reads report.txt alone, so a report that isn't empty proves that the second
  // MSG replaced first.txt.
  const ConfiguredRun result =
      RunConfiguration("msg first.txt\r\nCorvane binkley.log\r\nMsg report.txt\r\n");
  EXPECT_EQ(result.run.exit_status, 0);
  EXPECT_TRUE(result.report.starts_with("\r\n  -- Statistics for day: 05 Mar --"));
}

TEST(Configuration, ZoneMailHourOutside16BitsIsARuntimeError) {
  // 40000 is above 32767, the largest signed 16-bit number. This ends the run at once with status
  // 2 and is not counted as a configuration error.
  const ConfiguredRun result = RunConfiguration(std::string(kComplete) + "ZMH 40000\r\n");
  EXPECT_EQ(result.run.exit_status, 2);
  EXPECT_EQ(result.run.standard_output, BannerLines() + "! Runtime error: 6\n");
  EXPECT_EQ(result.report, "");
}

TEST(Configuration, ValueKeepsBlanksAndSemicolons) {
  Site site;
  site.Write("binkley.log", Crlf(kExampleLog));
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG   out/my report.txt   \r\n");
  // The directory is OUT while the configuration says "out": a part of the path that exists is
  // matched without regard to case.
  std::filesystem::create_directory(site.Path("OUT"));
  const RunResult spaced = site.Run();
  EXPECT_EQ(spaced.exit_status, 0);
  // The blanks around the value are gone, and the one inside the name remains.
  EXPECT_NE(spaced.standard_output.find(StatusLine("Output written to OUT/MY REPORT.TXT")),
            std::string::npos);
  EXPECT_TRUE(site.Exists("OUT/my report.txt")) << "a created name is spelled as written";

  // The ";" is part of the path, and not a character a file name may hold.
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG a.txt ; note\r\n");
  const RunResult commented = site.Run();
  EXPECT_EQ(commented.exit_status, 2);
  // No "Scanning logfile." line comes before the error, so the bad report path stops the run
  // before the scan begins.
  EXPECT_EQ(commented.standard_output, BannerLines() + "! Runtime error: 64\n");
}

TEST(Corvane, FailuresNameTheirCodeAndLeaveFilesAlone) {
  const std::string old_report = "yesterday's report\r\n";
  struct Case {
    std::string name;
    std::string configuration;  // empty: no configuration file at all
    std::vector<std::string> arguments;
    std::string console_after_banner;
    std::optional<std::string> report;  // nullopt: the old report stays as it was
  };
  const std::string log_header = "CORVANE binkley.log\r\nMSG report.txt\r\n";
  const std::string scan_line = StatusLine("Scanning logfile. ");
  // The cases show the order of the work. The configuration and the log must open before the old
  // report is touched, so those failures leave it as it was. A missing header is noticed when the
  // report is already emptied, hence "" and not {}. A missing footer comes after the scan, so the
  // header and the sessions are in place. The log is recognised as the report's target in spite of
  // the different case.
  const Case cases[] = {
      {"missing configuration", "", {}, "! Runtime error: 53\n! File: CORVANE.CFG\n", {}},
      {"missing named configuration",
       "",
       {"-C", "night.cfg"},
       StatusLine("Using config file NIGHT.CFG") + "! Runtime error: 53\n! File: NIGHT.CFG\n",
       {}},
      {"missing log",
       "CORVANE nolog.log\r\nMSG report.txt\r\n",
       {},
       "! Runtime error: 53\n! File: NOLOG.LOG\n",
       {}},
      {"missing directory of the log",
       "CORVANE nodir/binkley.log\r\nMSG report.txt\r\n",
       {},
       "! Runtime error: 76\n",
       {}},
      {"missing directory of the report",
       "CORVANE binkley.log\r\nMSG nodir/report.txt\r\n",
       {},
       "! Runtime error: 76\n",
       {}},
      {"missing header",
       log_header + "HEADER nohead.txt\r\n",
       {},
       StatusLine("Incorporating header NOHEAD.TXT") + "! Runtime error: 53\n! File: NOHEAD.TXT\n",
       ""},
      {"missing footer",
       log_header + "HEADER header.txt\r\nFOOTER nofoot.txt\r\n",
       {},
       StatusLine("Incorporating header HEADER.TXT") + scan_line +
           StatusLine("Incorporating footer NOFOOT.TXT") +
           "! Runtime error: 53\n! File: NOFOOT.TXT\n",
       "HEAD\r\n" + Crlf(kExampleReport)},
      {"report named as the log",
       "CORVANE binkley.log\r\nMSG BINKLEY.LOG\r\n",
       {},
       "! Runtime error: 55\n",
       {}},
  };
  for (const Case& c : cases) {
    Site site;
    site.Write("binkley.log", Crlf(kExampleLog));
    site.Write("header.txt", "HEAD\r\n");
    site.Write("report.txt", old_report);
    // An empty string leaves the file out altogether; an empty CORVANE.CFG would give
    // configuration errors and status 1 instead.
    if (!c.configuration.empty()) site.Write("CORVANE.CFG", c.configuration);

    const RunResult run = site.Run(c.arguments);

    EXPECT_EQ(run.exit_status, 2) << c.name;
    EXPECT_EQ(run.standard_output, BannerLines() + c.console_after_banner) << c.name;
    EXPECT_EQ(site.Read("report.txt"), c.report.value_or(old_report)) << c.name;
    EXPECT_EQ(site.Read("binkley.log"), Crlf(kExampleLog)) << c.name;
    EXPECT_EQ(site.Read("header.txt"), "HEAD\r\n") << c.name;
  }
}

TEST(Corvane, FailureInTheMiddleOfTheScanKeepsWhatWasWritten) {
  Site site;
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\n");
  std::vector<std::string> log = kExampleLog;
  // This number of seconds is too large and stops the scan with code 6. The session after it is
  // valid, so a scan that went on would add a row to the report.
  log.push_back("+ 06 Mar 05:00:00 BINK Seconds: 99999999999 System: 9:99/3");
  log.push_back("+ 06 Mar 06:00:00 BINK Seconds: 1 System: 9:99/4");
  site.Write("binkley.log", Crlf(log));

  const RunResult run = site.Run();

  EXPECT_EQ(run.exit_status, 2);
  // The scan line gets its line end when the scan is over. Here the error follows on the same
  // line, so the expected text is spelled out, with the UTF-8 bytes of the square in front,
  // instead of using StatusLine.
  EXPECT_EQ(run.standard_output,
            BannerLines() + "\xE2\x96\xA0 Scanning logfile. ! Runtime error: 6\n");
  EXPECT_EQ(site.Read("report.txt"), Crlf(kExampleReport));
}

TEST(Corvane, SameFileAsHeaderAndFooterAndEmptyHeader) {
  Site site;
  // With an empty log there are no day headings, so the header and footer meet directly.
  site.Write("binkley.log", "");
  site.Write("both.txt", "== Fido ==\r\n");
  site.Write("empty.txt", "");
  site.Write("CORVANE.CFG",
             "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER both.txt\r\nFOOTER both.txt\r\n");
  EXPECT_EQ(site.Run().exit_status, 0);
  EXPECT_EQ(site.Read("report.txt"), "== Fido ==\r\n== Fido ==\r\n");

  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER empty.txt\r\n");
  const RunResult run = site.Run();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.standard_output.find(StatusLine("Incorporating header EMPTY.TXT")),
            std::string::npos);
  // An empty header is announced but adds no line end of its own. The result also shows that the
  // second run replaced the earlier report and did not append to it.
  EXPECT_EQ(site.Read("report.txt"), "");
}

}  // namespace
}  // namespace corvane
