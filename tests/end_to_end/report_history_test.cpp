// Runs the built corvane with a report that is also its own footer or
// header, so that its old contents are an input of the run, and checks that
// a run that fails or is stopped leaves them in place: the same bytes, the
// same inode, mode and links, as a plain rewrite would keep them. Where the
// copy of them is kept plays no part: TMPDIR may be missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/compressor.h"
#include "support/process_watch.h"
#include "support/run_program.h"
#include "support/session_logs.h"
#include "support/site.h"
#include "support/texts.h"

namespace corvane {
namespace {

using testing::CompressedWith;
using testing::CompressorNamed;
using testing::RunOptions;
using testing::RunResult;
using testing::SessionsLog;
using testing::Site;

constexpr std::string_view kOldReport = "== last night's sessions ==\r\n  In  21:14 ... \r\n";

// The report with its history, mode 640 and a second hard link.
void WriteReport(const Site& site) {
  site.Write("report.txt", kOldReport);
  ASSERT_EQ(::chmod(site.Path("report.txt").c_str(), 0640), 0);
  ASSERT_EQ(::link(site.Path("report.txt").c_str(), site.Path("report-link.txt").c_str()), 0);
}

struct FileState {
  ino_t inode = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return {status.st_ino, status.st_mode, status.st_nlink};
}

struct Case {
  std::string name;
  std::string config;  // after the CORVANE and MSG lines
  std::string log;
  std::vector<std::pair<std::string, std::string>> environment;
  int exit_status;
  std::string console_end;
};

TEST(ReportHistory, AFailedRunLeavesTheOldContents) {
  const std::string log = SessionsLog(3000);
  const std::string gzip = CompressedWith(CompressorNamed("gzip"), log).value();
  const std::string cut_gzip = gzip.substr(0, gzip.size() / 2);
  const Case cases[] = {
      {"footer, CSV directory missing",
       "FOOTER report.txt\r\nCSV nodir/sessions.csv\r\n",
       log,
       {},
       2,
       "! Runtime error: 76\n"},
      {"footer, damaged log", "FOOTER report.txt\r\n", cut_gzip, {}, 2, "! Runtime error: 57\n"},
      {"header, damaged log", "HEADER report.txt\r\n", cut_gzip, {}, 2, "! Runtime error: 57\n"},
      {"header and footer, log missing",
       "HEADER report.txt\r\nFOOTER report.txt\r\n",
       "",
       {},
       2,
       "! File: NOLOG.TXT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    WriteReport(site);
    const FileState before = StateOf(site.Path("report.txt"));
    const std::string log_name = c.log.empty() ? "nolog.txt" : "binkley.log";
    if (!c.log.empty()) site.Write(log_name, c.log);
    site.Write("CORVANE.CFG", "CORVANE " + log_name + "\r\nMSG report.txt\r\n" + c.config);

    const RunResult run = site.Run();

    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_TRUE(run.standard_output.ends_with(c.console_end)) << run.standard_output;
    EXPECT_EQ(site.Read("report.txt"), kOldReport);
    EXPECT_EQ(site.Read("report-link.txt"), kOldReport);
    EXPECT_TRUE(StateOf(site.Path("report.txt")) == before);
  }
}

// Stopped while it reads the log: the report is put back, then the run
// ends by the signal.
TEST(ReportHistory, ASignalLeavesTheOldContents) {
  // Rows for more than a block of the report, so that it has been cut.
  const std::string log = SessionsLog(1500);
  Site site;
  WriteReport(site);
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\nFOOTER report.txt\r\n");
  ASSERT_EQ(::mkfifo(site.Path("binkley.log").c_str(), 0600), 0);
  // Held open for writing all along, so the run waits for more; room for
  // the whole log, so that the feed never waits.
  const int feed = ::open(site.Path("binkley.log").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  ASSERT_GE(::fcntl(feed, F_SETPIPE_SZ, 1 << 20), static_cast<int>(log.size()));
  ASSERT_EQ(::write(feed, log.data(), log.size()), static_cast<ssize_t>(log.size()));
  RunOptions options;
  options.while_running = [&](pid_t child) {
    ASSERT_TRUE(testing::AtOrKilled(child, testing::WaitForWaitChannel(child, "pipe_read")));
    testing::SignalAndWaitForExit(child, SIGTERM);
  };
  const RunResult run = site.RunWith(options);
  ::close(feed);

  EXPECT_EQ(run.signal, SIGTERM);
  EXPECT_TRUE(run.standard_output.ends_with("! Interrupted\n")) << run.standard_output;
  EXPECT_EQ(site.Read("report.txt"), kOldReport);
  EXPECT_EQ(site.Read("report-link.txt"), kOldReport);
}

// The old contents are kept beside the report, so a TMPDIR that is missing
// does not matter; the report is rewritten in place, links and all.
TEST(ReportHistory, TemporaryDirectoryPlaysNoPart) {
  const std::string log = SessionsLog(20);
  Site plain;
  plain.Write("binkley.log", log);
  plain.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\n");
  ASSERT_EQ(plain.Run().exit_status, 0);
  const std::string table = plain.Read("report.txt");

  Site site;
  WriteReport(site);
  const FileState before = StateOf(site.Path("report.txt"));
  site.Write("binkley.log", log);
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\nFOOTER report.txt\r\n");
  RunOptions options;
  options.environment = {{"TMPDIR", site.Path("no-such-directory")}};
  const RunResult run = site.RunWith(options);

  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  EXPECT_EQ(site.Read("report.txt"), table + std::string(kOldReport));
  EXPECT_EQ(site.Read("report-link.txt"), site.Read("report.txt"));
  EXPECT_TRUE(StateOf(site.Path("report.txt")) == before);
}

// A report that may be written in a directory that takes no new file:
// its old contents cannot be kept beside it, so the run stops before it
// cuts them, and says that this, not the report, is what failed.
TEST(ReportHistory, ADirectoryThatTakesNoNewFileStopsTheRunFirst) {
  Site site;
  site.Write("report.txt", kOldReport);
  ASSERT_EQ(::chmod(site.Path("report.txt").c_str(), 0666), 0);
  site.Write("binkley.log", SessionsLog(3));
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\nFOOTER report.txt\r\n");
  RunOptions options;
  RunAsUserOfNoRightsWhenRoot(site, options);
  ASSERT_EQ(::chmod(site.Directory().c_str(), 0555), 0);
  const RunResult run = site.RunWith(options);
  ::chmod(site.Directory().c_str(), 0700);

  EXPECT_EQ(run.exit_status, 2) << run.standard_output;
  EXPECT_EQ(run.standard_error,
            "corvane: report.txt: its old contents cannot be kept beside it: "
            "permission denied (looked up in " +
                site.Directory() + ")\n");
  EXPECT_EQ(site.Read("report.txt"), kOldReport);
}

}  // namespace
}  // namespace corvane
