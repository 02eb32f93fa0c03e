/*
 * Runs ScanLog over a log written to a real file and checks the records that a collecting sink
 * gets. The log is written first, then opened on a free channel, scanned and closed, and the sink
 * is looked at last.
 */
#include "stats/log_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/text_file.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

class RecordingSink : public SessionSink {
 public:
  void SessionEnded(const SessionRecord& record) override { records.push_back(record); }
  std::vector<SessionRecord> records;
};

// Day, end time, seconds and system: what a closing line alone sets.
std::string Describe(const SessionRecord& r) {
  return "[" + r.Direction + "|" + r.Day + "|" + r.EndTime + "|" + std::to_string(r.Seconds) + "|" +
         r.System + "]";
}

TEST(ScanLog, ReadsEveryLineOfARealFile) {
  testing::TempDir dir;
  const std::string path = dir.File("binkley.log");
  // The last line has no line end, so the second record appears only if the reader also hands over
  // an unterminated final line. The XFER line between the ring and the closing line must leave the
  // session as it is.
  testing::WriteBytes(path,
                      "+ 05 Mar 21:14:03 BINK Ring\r\n"
                      "  05 Mar 21:15:40 XFER Checking inbound area\r\n"
                      "+ 05 Mar 21:17:32 BINK Seconds: 187 System: 9:99/1@9\r\n"
                      "+ 06 Mar 04:30:00 BINK Seconds: 5 System: 9:99/2");
  const Channel channel = NextFreeChannel();
  OpenTextFile(path, channel, OpenMode::Reading);
  RecordingSink sink;
  ScanLog(channel, sink);
  CloseChannels({channel});

  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(Describe(sink.records[0]), "[In |05 Mar|21:17|187|9:99/1]");
  EXPECT_EQ(Describe(sink.records[1]), "[In |06 Mar|04:30|5|9:99/2]");
}

}  // namespace
}  // namespace corvane
