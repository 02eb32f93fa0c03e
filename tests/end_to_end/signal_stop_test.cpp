// Runs the built corvane where it waits or works without reading a byte
// (a FIFO's open waiting for its partner, a write to a reader that has
// stopped reading, a small compressed log that decodes to gigabytes) and
// checks that the first SIGTERM or SIGINT stops it the way the trap does:
// "! Interrupted", then the end by that signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/compressor.h"
#include "support/process_watch.h"
#include "support/run_program.h"
#include "support/session_logs.h"
#include "support/site.h"

namespace corvane {
namespace {

using testing::RunOptions;
using testing::RunResult;
using testing::SessionsLog;
using testing::Site;

void ExpectStoppedBy(const RunResult& run, int signal_number) {
  EXPECT_EQ(run.signal, signal_number);
  EXPECT_TRUE(run.standard_output.ends_with("! Interrupted\n")) << run.standard_output;
}

TEST(SignalStop, WhileAnOpenOrAWriteWaits) {
  struct Case {
    std::string name;
    std::string log;     // a FIFO when empty
    std::string report;  // "fifo" for a FIFO
    bool report_read;    // the FIFO report is held open by a reader that never reads
    std::string wait_channel;
    int signal_number;
  };
  const std::string big_log = SessionsLog(4000);
  const Case cases[] = {
      {"the log's open", "", "report.txt", false, "wait_for_partner", SIGTERM},
      {"the report's open", big_log, "fifo", false, "wait_for_partner", SIGTERM},
      {"the report's open, SIGINT", big_log, "fifo", false, "wait_for_partner", SIGINT},
      {"a write to a stalled reader", big_log, "fifo", true, "pipe_write", SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    if (c.log.empty()) {
      ASSERT_EQ(::mkfifo(site.Path("binkley.log").c_str(), 0600), 0);
    } else {
      site.Write("binkley.log", c.log);
    }
    if (c.report == "fifo") {
      ASSERT_EQ(::mkfifo(site.Path("fifo").c_str(), 0600), 0);
    }
    const int reader =
        c.report_read ? ::open(site.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG " + c.report + "\r\n");

    RunOptions options;
    options.while_running = [&](pid_t child) {
      ASSERT_TRUE(testing::AtOrKilled(child, testing::WaitForWaitChannel(child, c.wait_channel)));
      testing::SignalAndWaitForExit(child, c.signal_number);
    };
    const RunResult run = site.RunWith(options);
    if (reader >= 0) ::close(reader);

    ExpectStoppedBy(run, c.signal_number);
  }
}

// bzip2 streams of 100 MiB of NULs each, one after another: a few kilobytes
// that decode to 20 GiB, all of them read before the signal comes.
TEST(SignalStop, WhileALogIsDecoded) {
  Site site;
  const std::string stream =
      testing::CompressedWith(testing::CompressorNamed("bzip2"), std::string(100 << 20, '\0'))
          .value();
  std::string bomb;
  for (int copy = 0; copy < 200; ++copy) bomb += stream;
  site.Write("binkley.log", bomb);
  site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\n");

  RunOptions options;
  options.while_running = [&](pid_t child) {
    const auto size = static_cast<long long>(bomb.size());
    ASSERT_TRUE(testing::AtOrKilled(
        child, testing::WaitUntilReadTo(child, site.Path("binkley.log"), size)));
    testing::SignalAndWaitForExit(child, SIGTERM);
  };
  ExpectStoppedBy(site.RunWith(options), SIGTERM);
}

}  // namespace
}  // namespace corvane
