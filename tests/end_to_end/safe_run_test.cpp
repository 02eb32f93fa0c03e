// Runs the built corvane the way Linux users and their scripts do (files
// spelled in either case, links, redirections, limits, signals, editors
// with LF line ends) and checks that nothing a run touches is damaged: the
// files left behind byte for byte, the console and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/session_logs.h"
#include "support/site.h"
#include "support/temp_dir.h"
#include "support/texts.h"
#include "text/text.h"

namespace corvane {
namespace {

using testing::BannerLines;
using testing::RunOptions;
using testing::RunResult;
using testing::SessionsLog;
using testing::Site;
using testing::StatusLine;

constexpr std::string_view kHeader = "== Nightly sessions ==\r\n";
constexpr std::string_view kFooter = "-- end of report --\r\n";

// The table a plain run makes of this log, with no header or footer.
std::string TableOf(const std::string& log) {
  Site site;
  site.Write("binkley.log", log);
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\n");
  EXPECT_EQ(site.Run().exit_status, 0);
  return site.Read("report.txt");
}

std::string Console(const std::vector<std::string>& status_lines) {
  std::string console = BannerLines();
  for (const std::string& line : status_lines) console += StatusLine(line);
  return console;
}

// --- Paths are looked up as written -----------------------------------------

TEST(PathsAsWritten, ExactSpellingWinsOverAnotherCase) {
  const std::string lower_log = SessionsLog(2);
  const std::string upper_log = SessionsLog(5);
  Site site;
  site.Write("binkley.log", lower_log);
  site.Write("BINKLEY.LOG", upper_log);
  site.Write("header.txt", "lower header\r\n");
  site.Write("HEADER.TXT", "upper header\r\n");
  site.Write("night.cfg", "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER header.txt\r\n");
  site.Write("NIGHT.CFG", "CORVANE BINKLEY.LOG\r\nMSG other.txt\r\n");

  const RunResult run = site.Run({"-C", "night.cfg"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  EXPECT_EQ(run.standard_output,
            Console({"Using config file NIGHT.CFG", "Incorporating header HEADER.TXT",
                     "Scanning logfile. ", "Output written to REPORT.TXT", "Corvane complete."}));
  EXPECT_EQ(site.Read("report.txt"), "lower header\r\n" + TableOf(lower_log));
  EXPECT_FALSE(site.Exists("other.txt"));
}

TEST(PathsAsWritten, ReportThatIsTheLogSpelledExactlyIsRefused) {
  const std::string log = SessionsLog(2);
  Site site;
  site.Write("binkley.log", log);
  site.Write("BINKLEY.LOG", "the other log\r\n");
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG binkley.log\r\n");
  const RunResult run = site.Run();
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output, BannerLines() + "! Runtime error: 55\n");
  EXPECT_EQ(site.Read("binkley.log"), log);
  EXPECT_EQ(site.Read("BINKLEY.LOG"), "the other log\r\n");
}

// A home directory that may be searched but not listed: names spelled
// exactly are found without a listing.
TEST(PathsAsWritten, DirectoryThatMayNotBeListed) {
  const std::string log = SessionsLog(2);
  Site site;
  site.Write("binkley.log", log);
  site.Write("header.txt", kHeader);
  site.Write("night.cfg", "CORVANE binkley.log\r\nMSG out/report.txt\r\nHEADER header.txt\r\n");
  std::filesystem::create_directory(site.Path("out"));
  ASSERT_EQ(::chmod(site.Path("out").c_str(), 0777), 0);
  for (const char* name : {"binkley.log", "header.txt", "night.cfg"}) {
    ASSERT_EQ(::chmod(site.Path(name).c_str(), 0644), 0);
  }
  // The build tree may lie where that user cannot go (a clone under a
  // mode-700 home), so the run is of a copy inside the site.
  std::filesystem::create_directory(site.Path("bin"));
  std::filesystem::copy_file(CORVANE_EXECUTABLE, site.Path("bin/corvane"));
  ASSERT_EQ(::chmod(site.Path("bin").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(site.Path("bin/corvane").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(site.Directory().c_str(), 0711), 0);

  RunOptions options;
  options.program = site.Path("bin/corvane");
  options.arguments = {"-C", "night.cfg"};
  // Root lists any directory; the sysop's own rights are what count.
  if (::geteuid() == 0) options.user = 65534;
  const RunResult run = site.RunWith(options);
  ::chmod(site.Directory().c_str(), 0700);

  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  EXPECT_EQ(site.Read("out/report.txt"), std::string(kHeader) + TableOf(log));
}

// --- The report never replaces what the run reads ---------------------------

TEST(SameFileGuards, ReportThatIsTheConfigurationIsRefused) {
  struct Case {
    std::string report_path;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"CORVANE.CFG", {}},
      {"corvane.cfg", {}},
      {"./sub/../CORVANE.CFG", {}},
      {"hard.cfg", {}},
      {"soft.cfg", {}},
      {"night.cfg", {"-c", "night.cfg"}},
      {"NIGHT.CFG", {"-c", "night.cfg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report_path);
    Site site;
    site.Write("binkley.log", SessionsLog(2));
    const std::string name = c.arguments.empty() ? "CORVANE.CFG" : "night.cfg";
    const std::string bytes = "CORVANE binkley.log\r\nMSG " + c.report_path + "\r\n";
    site.Write(name, bytes);
    ASSERT_EQ(::link(site.Path(name).c_str(), site.Path("hard.cfg").c_str()), 0);
    ASSERT_EQ(::symlink(name.c_str(), site.Path("soft.cfg").c_str()), 0);

    const RunResult run = site.Run(c.arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_TRUE(run.standard_output.ends_with("\n! Runtime error: 55\n")) << run.standard_output;
    EXPECT_EQ(site.Read(name), bytes);
  }
}

// A header or footer that is the report is copied as the report was when
// the run began, however long it is: last night's report below tonight's.
TEST(SameFileGuards, HeaderOrFooterThatIsTheReport) {
  const std::string log = SessionsLog(3000);
  const std::string table = TableOf(log);
  ASSERT_GT(table.size(), std::size_t{3} * 64 * 1024);
  std::string old_report;
  for (int line = 0; line < 4000; ++line)
    old_report += "last night, line " + std::to_string(line) + "\r\n";

  struct Case {
    std::string name;
    std::string header;
    std::string footer;
    bool report_exists;
    std::string expected;
  };
  const Case cases[] = {
      {"footer", "", "rep.txt", true, table + old_report},
      {"header", "rep.txt", "", true, old_report + table},
      {"both", "REP.TXT", "rep.txt", true, old_report + table + old_report},
      {"footer by a link", "", "link.txt", true, table + old_report},
      {"footer of a new report", "", "rep.txt", false, table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    site.Write("binkley.log", log);
    std::string configuration = "CORVANE binkley.log\r\nMSG rep.txt\r\n";
    if (!c.header.empty()) configuration += "HEADER " + c.header + "\r\n";
    if (!c.footer.empty()) configuration += "FOOTER " + c.footer + "\r\n";
    site.Write("CORVANE.CFG", configuration);
    if (c.report_exists) {
      site.Write("rep.txt", old_report);
      ASSERT_EQ(::link(site.Path("rep.txt").c_str(), site.Path("link.txt").c_str()), 0);
    }

    const RunResult run = site.Run();
    EXPECT_EQ(run.exit_status, 0) << run.standard_output;
    EXPECT_TRUE(site.Read("rep.txt") == c.expected)
        << "report of " << site.Read("rep.txt").size() << " bytes, expected " << c.expected.size();
  }
}

// --- What the report is decides whether it is cut ----------------------------

TEST(ReportKinds, RegularFileUnderDevShmIsCut) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  char directory[] = "/dev/shm/corvane-test-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string report = std::string(directory) + "/report.txt";
  const std::string log = SessionsLog(2);
  const std::string table = TableOf(log);
  Site site;
  site.Write("binkley.log", log);
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG " + report + "\r\n");
  testing::WriteBytes(report, std::string(table.size() * 3, 'x'));

  const RunResult run = site.Run();
  const std::string written = testing::ReadBytes(report);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(written == table) << written.size() << " bytes, expected " << table.size();
}

// A path that names the process's own standard output or error writes
// through that descriptor: `corvane >> all.txt` appends, and the console
// keeps out of the report.
TEST(ReportKinds, PathsThatNameStandardOutputOrError) {
  const std::string log = SessionsLog(2);
  const std::string table = TableOf(log);
  const std::string earlier = "the day before\r\n";
  struct Case {
    std::string report_path;
    bool appends;
  };
  const Case cases[] = {
      {"/dev/stdout", true},     {"/DEV/STDOUT", true},  {"/dev/fd/1", true},
      {"/proc/self/fd/1", true}, {"/dev/stdout", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report_path + (c.appends ? " >>" : " >"));
    Site site;
    site.Write("binkley.log", log);
    site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG " + c.report_path + "\r\n");
    site.Write("all.txt", earlier);
    RunOptions options;
    options.standard_output_path = site.Path("all.txt");
    options.standard_output_appends = c.appends;

    const RunResult run = site.RunWith(options);
    EXPECT_EQ(run.exit_status, 0);
    const std::string before = c.appends ? earlier : "";
    EXPECT_EQ(site.Read("all.txt"), before + BannerLines() + table);
    EXPECT_EQ(run.standard_error, StatusLine("Scanning logfile. ") +
                                      StatusLine("Output written to " + UpperText(c.report_path)) +
                                      StatusLine("Corvane complete."));
  }

  Site site;
  site.Write("binkley.log", log);
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG /dev/stderr\r\n");
  const RunResult run = site.Run();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_error, table);
  EXPECT_EQ(run.standard_output,
            Console({"Scanning logfile. ", "Output written to /DEV/STDERR", "Corvane complete."}));
}

// --- Limits, signals and pipes ------------------------------------------------

// A signal is sent once the log's bytes so far have been read: what was
// formed is in the report, and the run ends by that same signal. The log is
// longer than the 64 KiB the reader reads before its first line, so its
// lines are handed out while the writer still holds the pipe open; the part
// past the pipe's room is written once the run reads.
TEST(Signals, StopLikeTheTrapAndEndByTheSignal) {
  const std::string log = SessionsLog(400);
  ASSERT_GT(log.size(), std::size_t{64} * 1024);
  constexpr std::size_t kFirstPart = 60000;
  const std::string table = TableOf(log);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    Site site;
    site.Write(
        "CORVANE.CFG",
        "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER header.txt\r\nFOOTER footer.txt\r\n");
    site.Write("header.txt", kHeader);
    site.Write("footer.txt", kFooter);
    site.Write("report.txt", "yesterday\r\n");
    ASSERT_EQ(::mkfifo(site.Path("binkley.log").c_str(), 0600), 0);
    // Held open for writing all along, so the run waits for more.
    const int feed = ::open(site.Path("binkley.log").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    ASSERT_EQ(::write(feed, log.data(), kFirstPart), static_cast<ssize_t>(kFirstPart));

    RunOptions options;
    // The bound is generous: a busy machine may take long to start the run.
    options.while_running = [&](pid_t child) {
      for (std::size_t written = kFirstPart; written < log.size();) {
        const ssize_t count = ::write(feed, log.data() + written, log.size() - written);
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
      }
      int unread = 1;
      for (int wait = 0; wait < 12000 && unread > 0; ++wait) {
        ::ioctl(feed, FIONREAD, &unread);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::kill(child, signal_number);
    };
    const RunResult run = site.RunWith(options);
    ::close(feed);

    EXPECT_EQ(run.signal, signal_number);
    EXPECT_EQ(run.standard_output, Console({"Incorporating header HEADER.TXT"}) +
                                       "\xE2\x96\xA0 Scanning logfile. ! Interrupted\n");
    EXPECT_EQ(run.standard_error,
              "corvane: stopped by SIG" + std::string(::sigabbrev_np(signal_number)) + "\n");
    EXPECT_EQ(site.Read("report.txt"), std::string(kHeader) + table);
  }
}

TEST(Signals, FileSizeLimitIsRuntimeError61) {
  const std::string log = SessionsLog(3000);
  const std::string table = TableOf(log);
  Site site;
  site.Write("binkley.log", log);
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\n");
  RunOptions options;
  options.file_size_limit = 100000;
  const RunResult run = site.RunWith(options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output,
            BannerLines() + "\xE2\x96\xA0 Scanning logfile. ! Runtime error: 61\n");
  EXPECT_TRUE(site.Read("report.txt") == table.substr(0, 100000));
}

TEST(Signals, NonBlockingStandardInputIsWaitedFor) {
  const std::string log = SessionsLog(400);
  Site site;
  site.Write("CORVANE.CFG", "CORVANE KYBD:\r\nMSG report.txt\r\n");
  RunOptions options;
  options.standard_input = log;
  options.standard_input_nonblocking_pipe = true;
  const RunResult run = site.RunWith(options);
  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  EXPECT_TRUE(site.Read("report.txt") == TableOf(log));
}

// --- A configuration typed in a Linux editor ---------------------------------

TEST(ConfigurationText, LinuxLineEndsAndByteOrderMark) {
  const std::string log = SessionsLog(2);
  const std::string expected = std::string(kHeader) + TableOf(log);
  const std::string bom = "\xEF\xBB\xBF";
  const std::string cases[] = {
      "CORVANE binkley.log\nMSG report.txt\nHEADER header.txt\n",
      "CORVANE binkley.log\nMSG report.txt\nHEADER header.txt",
      bom + "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER header.txt\r\n",
      bom + "CORVANE binkley.log\nMSG report.txt\n\n; a comment\nHEADER header.txt\n",
      "CORVANE binkley.log\r\nMSG report.txt\nHEADER header.txt\r",
      "CORVANE binkley.log\n\rMSG report.txt\n\r\nHEADER header.txt\n",
  };
  for (const std::string& configuration : cases) {
    SCOPED_TRACE(configuration);
    Site site;
    site.Write("binkley.log", log);
    site.Write("header.txt", kHeader);
    site.Write("CORVANE.CFG", configuration);
    const RunResult run = site.Run();
    EXPECT_EQ(run.exit_status, 0) << run.standard_output;
    EXPECT_EQ(site.Read("report.txt"), expected);
  }

  // The mark counts only at the very start; elsewhere it is part of a line.
  Site site;
  site.Write("CORVANE.CFG", "CORVANE binkley.log\n" + bom + "MSG report.txt\n");
  const RunResult run = site.Run();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, BannerLines() + "! Unrecognised config keyword: " + bom +
                                     "MSG\n! Output message path not defined (MSG)\n" +
                                     StatusLine("2 config error(s) encountered."));
}

// --- Conventions of a Linux command -------------------------------------------

TEST(CommandConventions, HelpAndVersionTouchNoFile) {
  Site site;
  site.Write("binkley.log", SessionsLog(2));
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\n");
  const RunResult version = site.Run({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.standard_output, "Corvane v0.04\n");
  const RunResult help = site.Run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.standard_output.starts_with("Usage: corvane [-q] [-n]")) << help.standard_output;
  EXPECT_FALSE(site.Exists("report.txt"));

  // Anywhere on the line, -h too.
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {"-C", "CORVANE.CFG", "--help"}, {"-h", "-C", "CORVANE.CFG"}, {"-q", "--version"}}) {
    const RunResult other = site.Run(line);
    EXPECT_EQ(other.exit_status, 0);
    EXPECT_EQ(other.standard_output,
              line.back() == "--version" ? version.standard_output : help.standard_output);
  }
  EXPECT_FALSE(site.Exists("report.txt"));
}

}  // namespace
}  // namespace corvane
