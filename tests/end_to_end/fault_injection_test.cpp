// Runs the built corvane against failing disks, devices, pipes, exhausted
// limits and hostile logs, and checks that each failure ends the run the way
// a sysop can rely on: the right code on the console, the right exit status,
// the report holding what was written, and the input files untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"
#include "support/sanitizers.h"
#include "support/session_logs.h"
#include "support/site.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace corvane {
namespace {

using testing::BannerLines;
using testing::RunOptions;
using testing::RunResult;
using testing::SessionLines;
using testing::SessionsLog;
using testing::Site;
using testing::StatusLine;
using testing::TempDir;

// The four files a run reads and must never change.
const std::vector<std::string> kInputFiles = {"CORVANE.CFG", "binkley.log", "header.txt",
                                              "footer.txt"};

constexpr std::string_view kHeader = "== Nightly sessions ==\r\n\r\n";
constexpr std::string_view kFooter = "-- end of report --\r\n";

// A session whose seconds do not fit in 32 bits: the scan stops with 6.
const std::string kOutOfRangeLine = "+ 06 Mar 05:00:00 BINK Seconds: 99999999999 System: x\r\n";

// A configuration with the given log and report paths, a header and a
// footer, and the two files themselves.
void Configure(const Site& site, std::string_view log_path, std::string_view report_path) {
  site.Write("CORVANE.CFG", "CORVANE " + std::string(log_path) + "\r\nMSG " +
                                std::string(report_path) +
                                "\r\nHEADER header.txt\r\nFOOTER footer.txt\r\n");
  site.Write("header.txt", kHeader);
  site.Write("footer.txt", kFooter);
}

// Copies of files taken before a run, to prove afterwards that the run left
// them byte for byte as they were. Copies rather than contents in memory:
// the logs here go up to 100 MiB, and the test process's own size would
// count towards the child's peak memory.
class FileSnapshot {
 public:
  FileSnapshot(const Site& site, const std::vector<std::string>& names) : site_(site) {
    for (const std::string& name : names) {
      Entry entry{name, std::filesystem::symlink_status(site.Path(name)).type()};
      if (entry.type == std::filesystem::file_type::regular) {
        std::filesystem::copy_file(site.Path(name), copies_.File(name));
      }
      entries_.push_back(entry);
    }
  }

  void ExpectUnchanged() const {
    for (const Entry& entry : entries_) {
      const std::string path = site_.Path(entry.name);
      ASSERT_EQ(std::filesystem::symlink_status(path).type(), entry.type) << entry.name;
      if (entry.type != std::filesystem::file_type::regular) continue;
      const std::optional<std::uintmax_t> difference =
          FirstDifference(path, copies_.File(entry.name));
      EXPECT_FALSE(difference) << entry.name << " changed at byte " << difference.value_or(0);
    }
  }

 private:
  struct Entry {
    std::string name;
    std::filesystem::file_type type;
  };

  // The offset of the first byte in which the files differ; a shorter file
  // differs where it ends.
  static std::optional<std::uintmax_t> FirstDifference(const std::string& one,
                                                       const std::string& other) {
    std::ifstream first(one, std::ios::binary);
    std::ifstream second(other, std::ios::binary);
    std::vector<char> first_block(1 << 20);
    std::vector<char> second_block(1 << 20);
    std::uintmax_t offset = 0;
    for (;;) {
      first.read(first_block.data(), static_cast<std::streamsize>(first_block.size()));
      second.read(second_block.data(), static_cast<std::streamsize>(second_block.size()));
      const auto first_count = static_cast<std::size_t>(first.gcount());
      const auto second_count = static_cast<std::size_t>(second.gcount());
      const std::size_t common = std::min(first_count, second_count);
      const std::string_view first_bytes(first_block.data(), common);
      const std::string_view second_bytes(second_block.data(), common);
      if (first_bytes != second_bytes) {
        std::size_t at = 0;
        while (first_bytes[at] == second_bytes[at]) ++at;
        return offset + at;
      }
      if (first_count != second_count) return offset + common;
      if (first_count == 0) return std::nullopt;
      offset += first_count;
    }
  }

  const Site& site_;
  TempDir copies_;
  std::vector<Entry> entries_;
};

// The report a plain run writes for this log, with the files on disk.
std::string ReferenceReport(std::string_view log) {
  Site site;
  Configure(site, "binkley.log", "report.txt");
  site.Write("binkley.log", log);
  const RunResult run = site.Run();
  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  std::string report = site.Exists("report.txt") ? site.Read("report.txt") : "";
  EXPECT_TRUE(report.starts_with(std::string(kHeader) + "\r\n  -- Statistics for day: "))
      << report.substr(0, 200);
  return report;
}

// The console of a run that went through to its end.
std::string CompletedConsole(std::string_view report_path) {
  return BannerLines() + StatusLine("Incorporating header HEADER.TXT") +
         StatusLine("Scanning logfile. ") + StatusLine("Incorporating footer FOOTER.TXT") +
         StatusLine("Output written to " + std::string(report_path)) +
         StatusLine("Corvane complete.");
}

// --- A report on a device that takes nothing -------------------------------

const std::string kFatalStopPattern =
    "\nCORVANE : An \\*unrecoverable\\* error has occurred\\.  Please report this to\n"
    " {10}Vestrane and quote error address - [0-9A-F]{4}:[0-9A-F]{4}\n";

TEST(FaultFullDisk, ReportOnDevFull) {
  struct Case {
    std::string name;
    std::string log;
    std::string console_after_banner;  // up to the trap's own lines
    int exit_status;
    bool fatal_stop;  // the trap's close fails too: three more lines follow
    std::string diagnostics;
  };
  const std::string full = "corvane: /dev/full: no space left on device\n";
  const Case cases[] = {
      {"report under one block fails at its close", SessionsLog(10),
       StatusLine("Incorporating header HEADER.TXT") + StatusLine("Scanning logfile. ") +
           StatusLine("Incorporating footer FOOTER.TXT") + "! Runtime error: 61\n",
       2, false, full},
      {"report over one block fails during the scan", SessionsLog(1500),
       StatusLine("Incorporating header HEADER.TXT") +
           "\xE2\x96\xA0 Scanning logfile. ! Runtime error: 61\n",
       2, false, full},
      {"bad figure, then the trap's close of the report fails",
       SessionsLog(10) + kOutOfRangeLine + SessionsLog(2),
       StatusLine("Incorporating header HEADER.TXT") +
           "\xE2\x96\xA0 Scanning logfile. ! Runtime error: 6\n",
       3, true, "corvane: binkley.log:51: number out of range\n" + full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    Configure(site, "binkley.log", "/dev/full");
    site.Write("binkley.log", c.log);
    const FileSnapshot inputs(site, kInputFiles);

    const RunResult run = site.Run();

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.standard_error, c.diagnostics);
    const std::string expected = BannerLines() + c.console_after_banner;
    if (c.fatal_stop) {
      ASSERT_TRUE(run.standard_output.starts_with(expected)) << run.standard_output;
      EXPECT_TRUE(std::regex_match(run.standard_output.substr(expected.size()),
                                   std::regex(kFatalStopPattern)))
          << run.standard_output;
    } else {
      EXPECT_EQ(run.standard_output, expected);
    }
    inputs.ExpectUnchanged();
  }
}

TEST(FaultFullDisk, DiskFillsInTheMiddleOfTheReport) {
  constexpr std::size_t kRoom = 100000;
  const std::string log = SessionsLog(6000);
  const std::string whole = ReferenceReport(log);
  ASSERT_GT(whole.size(), 3 * kRoom);

  Site site;
  Configure(site, "binkley.log", "report.txt");
  site.Write("binkley.log", log);
  // Longer than what will fit, so a report that is not emptied first shows.
  site.Write("report.txt", whole + whole);
  const FileSnapshot inputs(site, kInputFiles);

  RunOptions options;
  options.file_size_limit = kRoom;
  const RunResult run = site.RunWith(options);

  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output, BannerLines() + StatusLine("Incorporating header HEADER.TXT") +
                                     "\xE2\x96\xA0 Scanning logfile. ! Runtime error: 61\n");
  const std::string report = site.Read("report.txt");
  EXPECT_EQ(report.size(), kRoom);
  EXPECT_TRUE(report == whole.substr(0, kRoom)) << "the report is not the start of the whole one";
  inputs.ExpectUnchanged();
}

// --- Files that cannot be opened -------------------------------------------

TEST(FaultAccess, ReportThatMayNotBeWritten) {
  struct Case {
    std::string name;
    std::string report_path;
    std::string protect;  // the entry made read-only
  };
  const Case cases[] = {
      {"report in a read-only directory", "out/report.txt", "out"},
      {"read-only report file", "report.txt", "report.txt"},
  };
  const std::string old_report = "yesterday's report\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    Configure(site, "binkley.log", c.report_path);
    site.Write("binkley.log", SessionsLog(3));
    std::filesystem::create_directory(site.Path("out"));
    site.Write("report.txt", old_report);
    std::filesystem::permissions(site.Path(c.protect),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    RunOptions options;
    RunAsUserOfNoRightsWhenRoot(site, options);
    const FileSnapshot inputs(site, kInputFiles);

    const RunResult run = site.RunWith(options);
    ::chmod(site.Directory().c_str(), 0700);

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.standard_output, BannerLines() + "! Runtime error: 75\n");
    EXPECT_EQ(run.standard_error, "corvane: " + c.report_path +
                                      ": permission denied (looked up in " + site.Directory() +
                                      ")\n");
    EXPECT_EQ(site.Read("report.txt"), old_report);
    EXPECT_FALSE(site.Exists("out/report.txt"));
    inputs.ExpectUnchanged();
  }
}

TEST(FaultAccess, LogThatIsADirectory) {
  Site site;
  Configure(site, "binkley.log", "report.txt");
  std::filesystem::create_directory(site.Path("binkley.log"));
  site.Write("report.txt", "yesterday's report\r\n");
  const FileSnapshot inputs(site, kInputFiles);

  const RunResult run = site.Run();

  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output, BannerLines() + "! Runtime error: 75\n");
  EXPECT_EQ(site.Read("report.txt"), "yesterday's report\r\n");
  inputs.ExpectUnchanged();
}

TEST(FaultAccess, TooFewFileDescriptors) {
  SKIP_WHEN_SANITIZED();
  const std::string old_report = "yesterday's report\r\n";
  const std::string log = SessionsLog(3);
  const std::string table_and_footer = ReferenceReport(log).substr(kHeader.size());
  const std::string with_header =
      "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER header.txt\r\nFOOTER footer.txt\r\n";
  const std::string without_header =
      "CORVANE binkley.log\r\nMSG report.txt\r\nFOOTER footer.txt\r\n";
  struct Case {
    std::string name;
    unsigned long open_files;  // standard input, output and error take 3
    std::string configuration;
    std::string console_after_banner;
    int exit_status;
    std::string report;
  };
  const Case cases[] = {
      {"no descriptor left for the report", 4, with_header, "! Runtime error: 67\n", 2, old_report},
      {"no descriptor left for the header", 5, with_header,
       StatusLine("Incorporating header HEADER.TXT") + "! Runtime error: 53\n! File: HEADER.TXT\n",
       2, ""},
      // The report is its own footer: its old contents are read aside while
      // log and report are open, and a run that cannot do that leaves them.
      {"no descriptor left for the report's old contents", 5,
       "CORVANE binkley.log\r\nMSG report.txt\r\nFOOTER report.txt\r\n",
       "! Runtime error: 53\n! File: REPORT.TXT\n", 2, old_report},
      // Log and report are open at once; the footer comes after the log has closed.
      {"just enough descriptors", 5, without_header,
       StatusLine("Scanning logfile. ") + StatusLine("Incorporating footer FOOTER.TXT") +
           StatusLine("Output written to REPORT.TXT") + StatusLine("Corvane complete."),
       0, table_and_footer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    Configure(site, "binkley.log", "report.txt");
    site.Write("CORVANE.CFG", c.configuration);
    site.Write("binkley.log", log);
    site.Write("report.txt", old_report);
    const FileSnapshot inputs(site, kInputFiles);

    RunOptions options;
    options.open_files_limit = c.open_files;
    const RunResult run = site.RunWith(options);

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.standard_output, BannerLines() + c.console_after_banner);
    EXPECT_EQ(site.Read("report.txt"), c.report);
    inputs.ExpectUnchanged();
  }
}

// --- Logs and reports that are not plain files ----------------------------

void SleepMilliseconds(long milliseconds) {
  const timespec pause{0, milliseconds * 1000000L};
  ::nanosleep(&pause, nullptr);
}

// A process that writes the chunks into the FIFO one after the other, with
// pauses between them, so the reader meets the ends of the chunks.
pid_t StartFifoWriter(const std::string& path, const std::vector<std::string>& chunks) {
  const pid_t writer = ::fork();
  if (writer != 0) return writer;
  const int descriptor = ::open(path.c_str(), O_WRONLY);
  if (descriptor < 0) ::_exit(1);
  for (const std::string& chunk : chunks) {
    if (::write(descriptor, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
      ::_exit(2);
    }
    SleepMilliseconds(30);
  }
  ::close(descriptor);
  ::_exit(0);
}

// The writer's exit status, once it has exited. A run that never opened the
// FIFO would leave the writer waiting in its open, so a reader of our own is
// opened first; a busy machine may take long, so only a writer that has not
// exited after two minutes is ended.
int FinishFifoWriter(pid_t writer, const std::string& path) {
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int status = 0;
  pid_t waited = 0;
  for (int wait = 0; wait < 12000 && waited == 0; ++wait) {
    waited = ::waitpid(writer, &status, WNOHANG);
    if (waited == 0) SleepMilliseconds(10);
  }
  if (reader >= 0) ::close(reader);
  if (waited == 0) {
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FaultDevices, LogFromAFifoFedInChunks) {
  const std::string log = SessionsLog(40);
  // Cut inside a line, between a CR and its LF, and right after a CR LF.
  const std::size_t first_line_end = log.find("\r\n");
  const std::size_t cuts[] = {
      7, first_line_end + 1, first_line_end + 2, log.size() / 3, log.size() / 2, log.size() - 1};
  std::vector<std::string> chunks;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    chunks.push_back(log.substr(from, cut - from));
    from = cut;
  }
  chunks.push_back(log.substr(from));

  Site site;
  Configure(site, "binkley.log", "report.txt");
  ASSERT_EQ(::mkfifo(site.Path("binkley.log").c_str(), 0600), 0);
  const FileSnapshot inputs(site, kInputFiles);
  const pid_t writer = StartFifoWriter(site.Path("binkley.log"), chunks);
  ASSERT_GT(writer, 0);

  const RunResult run = site.Run();

  EXPECT_EQ(FinishFifoWriter(writer, site.Path("binkley.log")), 0);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output, CompletedConsole("REPORT.TXT"));
  EXPECT_EQ(site.Read("report.txt"), ReferenceReport(log));
  inputs.ExpectUnchanged();
}

TEST(FaultDevices, LogFromStandardInputAndReportToStandardOutput) {
  struct Case {
    std::string log_path;
    std::string report_path;
  };
  const Case cases[] = {
      {"KYBD:", "report.txt"},  {"cons:", "report.txt"}, {"binkley.log", "SCRN:"},
      {"binkley.log", "Cons:"}, {"KYBD:", "SCRN:"},
  };
  const std::string log = SessionsLog(40);
  const std::string whole = ReferenceReport(log);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log_path + " to " + c.report_path);
    Site site;
    Configure(site, c.log_path, c.report_path);
    const bool log_on_input = c.log_path.ends_with(':');
    const bool report_on_output = c.report_path.ends_with(':');
    if (!log_on_input) site.Write("binkley.log", log);
    const FileSnapshot inputs(site, kInputFiles);

    RunOptions options;
    options.arguments = {"-c", "corvane.cfg"};
    if (log_on_input) options.standard_input = log;
    const RunResult run = site.RunWith(options);

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 0);
    std::string shown_report = c.report_path;
    std::transform(shown_report.begin(), shown_report.end(), shown_report.begin(), [](char byte) {
      return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : byte;
    });
    const std::string before_open = BannerLines() + StatusLine("Using config file CORVANE.CFG");
    // CompletedConsole's lines after the banner, which follow the report's open.
    const std::string after_open = CompletedConsole(shown_report).substr(BannerLines().size());
    if (report_on_output) {
      EXPECT_EQ(run.standard_output, before_open + whole);
      EXPECT_EQ(run.standard_error, after_open);
    } else {
      EXPECT_EQ(run.standard_output, before_open + after_open);
      EXPECT_EQ(run.standard_error, "");
      EXPECT_EQ(site.Read("report.txt"), whole);
    }
    inputs.ExpectUnchanged();
  }
}

TEST(FaultDevices, StandardOutputThatTakesNothing) {
  struct Case {
    std::string name;
    RunOptions options;
  };
  RunOptions closed_pipe;
  closed_pipe.standard_output_closed_pipe = true;
  RunOptions full_device;
  full_device.standard_output_path = "/dev/full";
  const Case cases[] = {
      {"a pipe whose reader has gone", closed_pipe},
      {"/dev/full", full_device},
  };
  const std::string log = SessionsLog(40);
  const std::string whole = ReferenceReport(log);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    Configure(site, "binkley.log", "report.txt");
    site.Write("binkley.log", log);
    const FileSnapshot inputs(site, kInputFiles);

    const RunResult run = site.RunWith(c.options);

    EXPECT_EQ(run.signal, 0) << "the console's failure killed the run";
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(site.Read("report.txt"), whole);
    inputs.ExpectUnchanged();
  }
}

// --- Hostile logs ----------------------------------------------------------

// Writes the block again and again until the file has the given size.
void WriteRepeated(const std::string& path, std::string_view block, std::size_t size) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(descriptor, 0) << path;
  std::size_t written = 0;
  while (written < size) {
    const std::size_t count = std::min(block.size(), size - written);
    const ssize_t result = ::write(descriptor, block.data(), count);
    ASSERT_GT(result, 0) << path;
    written += static_cast<std::size_t>(result);
  }
  ::close(descriptor);
}

// A CR in the first 64 KiB keeps the rule that a lone LF ends nothing.
TEST(FaultHostileLog, LineFeedOnlyLogOf100MiBAfterACrReadsAsOneOverlongLine) {
  constexpr std::size_t kLogSize = std::size_t{100} << 20;
  constexpr long kPeakLimitKib = 64L * 1024;
  std::string block = "\r";
  while (block.size() < (1 << 20)) block += "+ 05 Mar 21:14:03 BINK Seconds: 1 System: 9:99/1\n";

  Site site;
  Configure(site, "binkley.log", "report.txt");
  WriteRepeated(site.Path("binkley.log"), block, kLogSize);
  block = std::string();  // freed before the fork: the child's peak counts the parent's pages
  const FileSnapshot inputs(site, kInputFiles);

  const RunResult run = site.Run();

  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output, BannerLines() + StatusLine("Incorporating header HEADER.TXT") +
                                     "\xE2\x96\xA0 Scanning logfile. ! Runtime error: 5\n");
  EXPECT_EQ(site.Read("report.txt"), kHeader);
  EXPECT_GT(run.peak_rss_kib, 0);
  EXPECT_LT(run.peak_rss_kib, kPeakLimitKib) << "the log was held in memory";
  inputs.ExpectUnchanged();
}

TEST(FaultHostileLog, LongestLine) {
  const std::string completed_report = ReferenceReport(SessionLines(0) + SessionLines(1));
  // The session before the long line was written; the trap's close kept it.
  const std::string first_session = ReferenceReport(SessionLines(0));
  const std::string cut_short = first_session.substr(0, first_session.size() - kFooter.size());
  struct Case {
    std::size_t length;  // of a line that is not a Binkley line
    int exit_status;
    std::string console;
    std::string report;
  };
  const std::string stopped = BannerLines() + StatusLine("Incorporating header HEADER.TXT") +
                              "\xE2\x96\xA0 Scanning logfile. ! Runtime error: 5\n";
  const Case cases[] = {
      {32767, 0, CompletedConsole("REPORT.TXT"), completed_report},
      {32768, 2, stopped, cut_short},
      {40000, 2, stopped, cut_short},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Site site;
    Configure(site, "binkley.log", "report.txt");
    site.Write("binkley.log",
               SessionLines(0) + std::string(c.length, 'x') + "\r\n" + SessionLines(1));
    const FileSnapshot inputs(site, kInputFiles);

    const RunResult run = site.Run();

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.standard_output, c.console);
    EXPECT_EQ(site.Read("report.txt"), c.report);
    inputs.ExpectUnchanged();
  }
}

// Noise: runs of NULs, random bytes (with CRs and LFs among them) and
// Binkley-shaped lines whose messages are random. The EOF mark is left out,
// so that the whole log is read.
std::string NoiseLog(std::uint32_t seed, std::size_t size) {
  constexpr std::string_view kStems[] = {"Ring",        "Dialing",   "Connect ",
                                         "Received: ",  "Seconds: ", "Seconds: 12 System: ",
                                         "Received: 1/"};
  std::mt19937 random(seed);
  const auto below = [&random](std::uint32_t limit) {
    return static_cast<std::uint32_t>(random() % limit);
  };
  const auto random_byte = [&]() {
    char byte = static_cast<char>(below(256));
    return byte == '\x1a' ? '\r' : byte;
  };
  std::string log;
  while (log.size() < size) {
    switch (below(4)) {
      case 0:
        log.append(below(512) + 1, '\0');
        break;
      case 1:
        for (std::uint32_t i = below(400); i > 0; --i) log += random_byte();
        log += below(2) == 0 ? "\r" : "\r\n";
        break;
      case 2:
        log += "+ 05 Mar 21:14:03 BINK ";
        log += kStems[below(static_cast<std::uint32_t>(std::size(kStems)))];
        for (std::uint32_t i = below(40); i > 0; --i) log += random_byte();
        log += "\r\n";
        break;
      default:
        for (std::uint32_t i = below(200); i > 0; --i) log += below(3) == 0 ? '\n' : random_byte();
        break;
    }
  }
  return log;
}

TEST(FaultHostileLog, NoiseEndsTheRunInAnOrderlyWay) {
  const std::regex trap_line("(\xE2\x96\xA0 Scanning logfile\\. )?! Runtime error: [0-9]+");
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Site site;
    Configure(site, "binkley.log", "report.txt");
    site.Write("binkley.log", NoiseLog(seed, std::size_t{3} << 20));
    const FileSnapshot inputs(site, kInputFiles);

    const RunResult run = site.Run();

    EXPECT_EQ(run.signal, 0);
    ASSERT_TRUE(run.exit_status == 0 || run.exit_status == 2) << run.exit_status;
    ASSERT_TRUE(run.standard_output.ends_with("\n")) << run.standard_output;
    const std::string console = run.standard_output.substr(0, run.standard_output.size() - 1);
    const std::string last_line = console.substr(console.rfind('\n') + 1);
    if (run.exit_status == 0) {
      EXPECT_EQ(last_line, "\xE2\x96\xA0 Corvane complete.");
    } else {
      EXPECT_TRUE(std::regex_match(last_line, trap_line)) << last_line;
    }
    EXPECT_TRUE(site.Read("report.txt").starts_with(kHeader));
    inputs.ExpectUnchanged();
  }
}

}  // namespace
}  // namespace corvane
