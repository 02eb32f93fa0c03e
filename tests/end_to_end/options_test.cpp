// Runs the built corvane with its options: a usage error opens nothing,
// --quiet leaves only what went wrong, --dry-run finds what a run would
// and touches nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/session_logs.h"
#include "support/site.h"
#include "support/texts.h"

namespace corvane {
namespace {

using testing::BannerLines;
using testing::ReadBytes;
using testing::RunOptions;
using testing::RunResult;
using testing::SessionsLog;
using testing::Site;
using testing::StatusLine;

const std::string kOutOfRangeLine = "+ 06 Mar 05:00:00 BINK Seconds: 99999999999 System: x\r\n";
const std::string kOldReport = "yesterday's report\r\n";
// Follows the line naming the bad word on standard error. The comparison is exact, so a change to
// the program's usage text has to be made here too.
const std::string kUsageText =
    "Usage: corvane [-q] [-n] [--today YYYY-MM-DD] [-C config-file]\n"
    "       corvane --help | --version\n"
    "Try 'corvane --help' for more information.\n";

// Every entry under the site, with a file's bytes, to show that a run left
// all as it was.
std::map<std::string, std::string> Contents(const Site& site) {
  // Keyed by relative name in a sorted map, so two snapshots compare equal whatever order the
  // directory iterator delivers. An added, removed or rewritten file shows up as a difference;
  // modes and timestamps are not recorded.
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site.Directory())) {
    const std::string name = entry.path().lexically_relative(site.Directory()).string();
    // Entries that are not regular files get a fixed text instead of being read, so a directory
    // still counts by its name and kind.
    contents[name] = entry.is_regular_file() ? ReadBytes(entry.path().string()) : "(not a file)";
  }
  return contents;
}

// The example's sysop directory: a log, a header and footer, yesterday's
// report.
void FillSite(const Site& site, const std::string& configuration) {
  // A test may pass an empty configuration here and name another file on the command line.
  site.Write("CORVANE.CFG", configuration);
  site.Write("binkley.log", SessionsLog(3));
  site.Write("header.txt", "== sessions ==\r\n");
  site.Write("footer.txt", "-- end --\r\n");
  site.Write("report.txt", kOldReport);
}

const std::string kFullConfiguration =
    "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER header.txt\r\nFOOTER footer.txt\r\n";

// Exit status 64 is the conventional EX_USAGE, which keeps a bad command line apart from
// configuration errors (1) and runtime errors (2).
TEST(UsageErrors, AWordThatIsNoOptionOpensNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string first_line;
  };
  // The cases fix the edges of the option syntax: short options cannot be joined as -qn, -- does
  // not end the options, and a bad word after a good -C still stops the run. 2026-02-29 has the
  // right form but 2026 is no leap year; 26-01-01 has too short a year. The message shows a space
  // after --today even when the value came with an equals sign.
  const Case cases[] = {
      {{"--hepl"}, "corvane: --hepl: unrecognised option\n"},
      {{"-C", "CORVANE.CFG", "-v"}, "corvane: -v: unrecognised option\n"},
      {{"-qn"}, "corvane: -qn: unrecognised option\n"},
      {{"--", "-C", "CORVANE.CFG"}, "corvane: --: unrecognised option\n"},
      {{"--today"}, "corvane: --today: a date must follow, as YYYY-MM-DD\n"},
      {{"--today", "2026-02-29"},
       "corvane: --today 2026-02-29: not a day of the calendar written as YYYY-MM-DD\n"},
      {{"--today=26-01-01"},
       "corvane: --today 26-01-01: not a day of the calendar written as YYYY-MM-DD\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    Site site;
    FillSite(site, kFullConfiguration);
    const auto before = Contents(site);

    const RunResult run = site.Run(c.arguments);

    EXPECT_EQ(run.exit_status, 64);
    // Not even the banner may appear, since the arguments are judged before any normal output.
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, c.first_line + kUsageText);
    EXPECT_EQ(Contents(site), before);
  }
}

TEST(UsageErrors, WordsTheConfigurationRuleReadsAreNoOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::string config_line;
  };
  // The configuration name may follow -c or -C as the next word, be joined to it, or come after a
  // -c in the middle of a word, and it may itself begin with a hyphen. The plain words after it
  // are ignored. 2024-02-29 is accepted because 2024 is a leap year.
  const Case cases[] = {
      {{"-c", "-odd.cfg"}, "Using config file -ODD.CFG"},
      {{"-C-odd.cfg"}, "Using config file -ODD.CFG"},
      {{"x-c-odd.cfg", "plain", "words"}, "Using config file -ODD.CFG"},
      {{"--today", "2024-02-29", "-C", "-odd.cfg"}, "Using config file -ODD.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config_line);
    Site site;
    // CORVANE.CFG is left empty on purpose: it names neither log nor report, so a run that fell
    // back to it would end with configuration errors, and exit status 0 shows that -odd.cfg was
    // read.
    FillSite(site, "");
    site.Write("-odd.cfg", kFullConfiguration);

    const RunResult run = site.Run(c.arguments);

    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_TRUE(run.standard_output.starts_with(BannerLines() + StatusLine(c.config_line)));
  }
}

TEST(QuietRuns, OnlyWhatWentWrongIsShown) {
  struct Case {
    std::string name;
    std::string configuration;
    std::string log;
    int exit_status;
    std::string console;
    std::string diagnostics;
  };
  // Errors stay on the console and diagnostics on standard error, while banner and status lines
  // go. The scan failure therefore starts its line with the exclamation mark instead of following
  // the scanning status. A log without a session still succeeds, but its warning is kept.
  const Case cases[] = {
      {"a good run", kFullConfiguration, SessionsLog(3), 0, "", ""},
      {"a missing footer", "CORVANE binkley.log\r\nMSG report.txt\r\nFOOTER nosuch.txt\r\n",
       SessionsLog(3), 2, "! Runtime error: 53\n! File: NOSUCH.TXT\n",
       "corvane: nosuch.txt: no such file or directory (looked up in {dir})\n"},
      {"a failure during the scan", kFullConfiguration, SessionsLog(3) + kOutOfRangeLine, 2,
       "! Runtime error: 6\n", "corvane: binkley.log:16: number out of range\n"},
      {"configuration errors", "CORVANE binkley.log\r\nFOOTR x\r\n", SessionsLog(3), 1,
       "! Unrecognised config keyword: FOOTR\n! Output message path not defined (MSG)\n",
       "corvane: CORVANE.CFG:2: unrecognised keyword FOOTR\n"
       "corvane: CORVANE.CFG: no MSG line names the report\n"},
      {"no session", kFullConfiguration, "+ 05 Mar 21:14:20 BINK Ring\r\n", 0, "",
       "corvane: warning: binkley.log: 1 lines read, no session found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same input runs without --quiet in a site of its own, so neither run can see the other's
    // report. It supplies the report and exit status that the quiet run must match, in the failing
    // cases as well.
    Site loud;
    FillSite(loud, c.configuration);
    loud.Write("binkley.log", c.log);
    const RunResult loud_run = loud.Run();
    Site site;
    FillSite(site, c.configuration);
    site.Write("binkley.log", c.log);

    const RunResult run = site.Run({"--quiet"});

    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.standard_output, c.console);
    std::string diagnostics = c.diagnostics;
    // The site's directory is known only once the site exists, so the table holds a five-character
    // placeholder that is filled in here.
    if (const std::size_t at = diagnostics.find("{dir}"); at != std::string::npos) {
      diagnostics.replace(at, 5, site.Directory());
    }
    EXPECT_EQ(run.standard_error, diagnostics);
    EXPECT_EQ(site.Read("report.txt"), loud.Read("report.txt"));
    EXPECT_EQ(loud_run.exit_status, c.exit_status);
  }

  // The report on standard output comes clean, and nothing else is said.
  Site site;
  // With no HEADER line the report's table comes first, so any status text ahead of it on standard
  // output would break the check on how the output starts.
  FillSite(site, "CORVANE binkley.log\r\nMSG SCRN:\r\n");
  const RunResult run = site.Run({"-q"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.standard_output.starts_with("\r\n  -- Statistics for day: "));
  EXPECT_EQ(run.standard_error, "");
}

TEST(DryRuns, EachFailureFoundAndNothingTouched) {
  const std::string done = StatusLine("Corvane dry run complete, nothing written.");
  struct Case {
    std::string name;
    std::string configuration;
    int exit_status;
    std::string console_after_banner;
    // The default lets most cases leave out the arguments; --dry-run is added to whatever they
    // give.
    std::vector<std::string> arguments = {};
  };
  const std::string with_csv = kFullConfiguration + "CSV ";
  // Three successes need care: new/../fresh.txt passes although no directory new exists, and a
  // header naming the absent report passes because a real run creates the report before reading
  // the header. Names match regardless of case, so Binkley.Log is the log and gives 55, the code
  // for a file already in use. A missing file gives 53, a missing directory 76.
  const Case cases[] = {
      {"a run that would succeed", kFullConfiguration, 0, done},
      {"a report not there yet", "CORVANE binkley.log\r\nMSG new/../fresh.txt\r\n", 0, done},
      {"a header that is the report not there yet",
       "CORVANE binkley.log\r\nMSG fresh.txt\r\nHEADER fresh.txt\r\n", 0, done},
      {"the configuration missing",
       kFullConfiguration,
       2,
       StatusLine("Using config file NIGHT.CFG") + "! Runtime error: 53\n! File: NIGHT.CFG\n",
       {"-C", "night.cfg"}},
      {"configuration errors", "MSG report.txt\r\n", 1,
       "! Binkley log path not defined (CORVANE)\n" + StatusLine("1 config error(s) encountered.")},
      {"the log missing", "CORVANE nosuch.log\r\nMSG report.txt\r\n", 2,
       "! Runtime error: 53\n! File: NOSUCH.LOG\n"},
      {"the report's directory missing", "CORVANE binkley.log\r\nMSG out/report.txt\r\n", 2,
       "! Runtime error: 76\n"},
      {"the report a directory", "CORVANE binkley.log\r\nMSG dir\r\n", 2, "! Runtime error: 75\n"},
      {"the report on a drive not mapped", "CORVANE binkley.log\r\nMSG Q:REPORT.TXT\r\n", 2,
       "! Runtime error: 68\n"},
      {"the report the log", "CORVANE binkley.log\r\nMSG Binkley.Log\r\n", 2,
       "! Runtime error: 55\n"},
      {"the report the configuration", "CORVANE binkley.log\r\nMSG corvane.cfg\r\n", 2,
       "! Runtime error: 55\n"},
      {"the header missing", "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER nosuch.txt\r\n", 2,
       "! Runtime error: 53\n! File: NOSUCH.TXT\n"},
      {"the footer missing", "CORVANE binkley.log\r\nMSG report.txt\r\nFOOTER nosuch.txt\r\n", 2,
       "! Runtime error: 53\n! File: NOSUCH.TXT\n"},
      {"the CSV's directory missing", with_csv + "out/sessions.csv\r\n", 2,
       "! Runtime error: 76\n"},
      {"the CSV the report", with_csv + "REPORT.TXT\r\n", 2, "! Runtime error: 55\n"},
      {"the CSV the log", with_csv + "binkley.log\r\n", 2, "! Runtime error: 55\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    FillSite(site, c.configuration);
    // Made before the snapshot, both to serve the case whose report path is a directory and to be
    // covered by the comparison.
    std::filesystem::create_directory(site.Path("dir"));
    const auto before = Contents(site);
    std::vector<std::string> arguments = c.arguments;
    arguments.emplace_back("--dry-run");

    const RunResult run = site.Run(arguments);

    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.standard_output, BannerLines() + c.console_after_banner);
    // Checks just that a diagnostic appears exactly when the run fails; its wording is left to
    // other tests.
    EXPECT_EQ(run.standard_error.empty(), c.exit_status == 0) << run.standard_error;
    EXPECT_EQ(Contents(site), before);
  }
}

TEST(DryRuns, AReportThatMayNotBeWritten) {
  // An absent report needs write permission on its directory, an existing one on the file itself.
  // The dry run has to detect both without creating or changing anything.
  for (const std::string protect : {"out", "out/report.txt"}) {
    SCOPED_TRACE(protect);
    Site site;
    FillSite(site, "CORVANE binkley.log\r\nMSG out/report.txt\r\n");
    if (protect == "out/report.txt") site.Write("out/report.txt", kOldReport);
    std::filesystem::create_directories(site.Path("out"));
    // Mode 0555 takes away writing but keeps reading and searching, so the refusal concerns the
    // write and Contents can still list the tree.
    ASSERT_EQ(::chmod(site.Path(protect).c_str(), 0555), 0);
    RunOptions options;
    options.arguments = {"-n"};
    // Root is not held back by permission bits, so under root the run needs another user for the
    // refusal to happen.
    RunAsUserOfNoRightsWhenRoot(site, options);
    const auto before = Contents(site);

    const RunResult run = site.RunWith(options);
    ::chmod(site.Path(protect).c_str(), 0755);
    ::chmod(site.Directory().c_str(), 0700);

    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.standard_output, BannerLines() + "! Runtime error: 75\n");
    EXPECT_EQ(run.standard_error, "corvane: out/report.txt: permission denied (looked up in " +
                                      site.Directory() + ")\n");
    EXPECT_EQ(Contents(site), before);
  }
}

TEST(DryRuns, QuietAndGood) {
  Site site;
  FillSite(site, kFullConfiguration);
  const auto before = Contents(site);
  // Given as two words because -qn is refused. Quiet also drops the dry run's completion line,
  // leaving the exit status as the sole sign of success.
  const RunResult run = site.Run({"-q", "-n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(Contents(site), before);
}

}  // namespace
}  // namespace corvane
