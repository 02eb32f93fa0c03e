/*
 * Drives text files through numbered channels, from opening over reading or buffered writing to
 * closing, with standard input and output as devices. The open channels are state shared by the
 * whole process, so the fixture closes whatever a test leaves open. RaisedBy turns a raised error
 * into its code, or into nothing, for comparison with the expected one. Tests that lower limits,
 * redirect standard streams or start the console do so in a child process, whose exit status
 * carries the result back.
 */
#include "io/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "io/console.h"
#include "support/child_process.h"
#include "support/line_cases.h"
#include "support/raises.h"
#include "support/sanitizers.h"
#include "support/temp_dir.h"
#include "text/runtime_error.h"

namespace corvane {
namespace {

using namespace std::string_literals;
using testing::ExitStatusInChild;
using testing::kLineCases;
using testing::LineCase;
using testing::RaisedBy;
using testing::ReadBytes;
using testing::Redirect;
using testing::WriteBytes;

// The reader's block size; some tests put line ends across its edge.
constexpr std::size_t kReadBlock = std::size_t{64} * 1024;

class TextFileTest : public ::testing::Test {
 protected:
  // This body runs before dir_ is destroyed, so the channels are closed while their files'
  // directory is still there.
  ~TextFileTest() override {
    // Each failing close frees its channel, so this ends.
    while (RaisedBy([] { CloseAllFiles(); })) {
    }
  }

  std::string Path(const std::string& name) const { return dir_.File(name); }
  void Write(const std::string& name, std::string_view bytes) const {
    WriteBytes(Path(name), bytes);
  }
  std::string Read(const std::string& name) const { return ReadBytes(Path(name)); }

  testing::TempDir dir_;
};

// Looks ahead with AtEndOfFile before each line. An error from either call is not caught here and
// reaches the caller.
std::vector<std::string> ReadAllLines(Channel channel) {
  std::vector<std::string> lines;
  while (!AtEndOfFile(channel)) lines.push_back(ReadLine(channel));
  return lines;
}

// --- Reading lines ---------------------------------------------------------

struct Filler {
  // The text and the lines a reader should give for it, which FillerOfSize keeps in step.
  std::string bytes;
  std::vector<std::string> lines;
};

// Whole CR LF lines of exactly the given total size.
Filler FillerOfSize(std::size_t size) {
  Filler filler;
  while (filler.bytes.size() < size) {
    // The 2 is for the CR LF. At least two bytes must remain on each pass, since left is unsigned
    // and would wrap. A size of 65536 gives lines of 30000, 30000 and 5530 bytes: 30002 + 30002 +
    // 5532 = 65536.
    const std::size_t left = size - filler.bytes.size() - 2;
    std::string line(std::min<std::size_t>(left, 30000), 'x');
    filler.bytes += line + "\r\n";
    filler.lines.push_back(std::move(line));
  }
  return filler;
}

// The table's bytes alone, and placed so that they begin 0 to 3 bytes before
// the end of the first block (-1: no filler in front).
class LineReading : public TextFileTest,
                    public ::testing::WithParamInterface<std::tuple<LineCase, int>> {};

TEST_P(LineReading, DeliversTheLines) {
  const auto& [line_case, before_block_end] = GetParam();
  std::string bytes;
  std::vector<std::string> expected;
  if (before_block_end >= 0) {
    // With 3 the filler takes 65533 bytes, so the first three bytes of the case close the first
    // block and the others open the second.
    Filler filler = FillerOfSize(kReadBlock - static_cast<std::size_t>(before_block_end));
    bytes = std::move(filler.bytes);
    expected = std::move(filler.lines);
  }
  bytes += line_case.bytes;
  expected.insert(expected.end(), line_case.lines.begin(), line_case.lines.end());
  Write("log", bytes);

  OpenTextFile(Path("log"), 1, OpenMode::Reading);
  EXPECT_EQ(ReadAllLines(1), expected);
  // The end stays the end: after this failure AtEndOfFile still answers true instead of raising.
  EXPECT_EQ(RaisedBy([] { ReadLine(1); }), ErrorCode::InputPastEnd);
  EXPECT_TRUE(AtEndOfFile(1));

  // ReadLine alone, without AtEndOfFile looking ahead, reads the same.
  OpenTextFile(Path("log"), 2, OpenMode::Reading);
  // The loop below stops at whatever error comes first, so an early one shows up as missing lines
  // in the comparison.
  std::vector<std::string> lines;
  std::string line;
  while (!RaisedBy([&] { ReadLineInto(2, line); })) lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineReading,
    ::testing::Combine(::testing::ValuesIn(kLineCases), ::testing::Values(-1, 0, 1, 2, 3)),
    [](const ::testing::TestParamInfo<LineReading::ParamType>& param_info) {
      // A test's name may hold no minus sign, so -1 gets no suffix instead of its number.
      const int before_block_end = std::get<1>(param_info.param);
      return std::get<0>(param_info.param).name +
             (before_block_end < 0 ? "" : "_AtBlockEndMinus" + std::to_string(before_block_end));
    });

TEST_F(TextFileTest, ReadLineIntoReplacesTheBuffer) {
  Write("log", "A\r\nBC\r\n");
  OpenTextFile(Path("log"), 1, OpenMode::Reading);
  // Longer than both lines, so appending or overwriting only in part would show.
  std::string line = "left over";
  ReadLineInto(1, line);
  EXPECT_EQ(line, "A");
  ReadLineInto(1, line);
  EXPECT_EQ(line, "BC");
}

TEST_F(TextFileTest, LineLengthLimit) {
  const std::string longest(32767, 'a');
  // Leaves 100 bytes of the first block free, so the long line placed after it starts there and
  // runs on into the second.
  const std::string filler = FillerOfSize(kReadBlock - 100).bytes;
  struct Case {
    std::string name;
    std::string bytes;
    bool fits;
  };
  // A line may hold 32767 bytes. Its CR LF and the dropped NULs do not count, but a lone LF does,
  // and so does a CR right after it: 32765 letters with LF CR make exactly 32767, and one letter
  // more is too many.
  const Case cases[] = {
      {"Longest", longest + "\r\nZ\r\n", true},
      {"OneMore", longest + "a\r\nZ\r\n", false},
      {"LongestWithoutEnd", longest, true},
      {"OneMoreWithoutEnd", longest + "a", false},
      {"NulsDoNotCount", longest + "\0\0\0\r\nZ\r\n"s, true},
      {"LineFeedsCount", longest.substr(1) + "\n", true},
      {"LineFeedTooMany", longest + "\n", false},
      {"CrAfterLineFeedCounts", longest.substr(2) + "\n\r", true},
      {"CrAfterLineFeedTooMany", longest.substr(1) + "\n\r", false},
      {"AcrossTheBlockEdge", filler + longest + "\r\nZ\r\n", true},
      {"OneMoreAcrossTheBlockEdge", filler + longest + "a\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("log", c.bytes);
    OpenTextFile(Path("log"), 1, OpenMode::Reading);
    std::string line;
    std::size_t longest_read = 0;
    std::optional<ErrorCode> raised;
    // Tests raised first, so that the channel is not asked for more after a failure.
    while (!raised && !AtEndOfFile(1)) {
      raised = RaisedBy([&] { ReadLineInto(1, line); });
      longest_read = std::max(longest_read, line.size());
    }
    if (c.fits) {
      EXPECT_EQ(raised, std::nullopt);
      // The length is compared as well, because a reader that silently cut the line would raise
      // nothing either.
      EXPECT_EQ(longest_read, longest.size());
    } else {
      EXPECT_EQ(raised, ErrorCode::ArgumentOutOfRange);
    }
    // The next case opens channel 1 again, which would raise FileAlreadyOpen if it were still in
    // use. A case that failed leaves it open too.
    CloseChannels({1});
  }
}

// Only a log's start chooses its line ends: any other file of lines ended
// by LF alone is one overlong line.
TEST_F(TextFileTest, LineFeedEndsOnlyAreOneOverlongLineExceptInALog) {
  std::string bytes;
  while (bytes.size() < std::size_t{4} * 1024 * 1024) bytes += "+ 05 Mar 21:14:03 BINK Ring\n";
  Write("log", bytes);
  OpenTextFile(Path("log"), 1, OpenMode::Reading);
  // Looking ahead only finds that there is data. The length error waits until the line is read.
  EXPECT_FALSE(AtEndOfFile(1));
  EXPECT_EQ(RaisedBy([] { ReadLine(1); }), ErrorCode::ArgumentOutOfRange);
  CloseChannels({1});

  OpenTextFile(Path("log"), 1, OpenMode::Reading, InputFormat::Recognise);
  const std::vector<std::string> lines = ReadAllLines(1);
  // Each line is 27 characters and its LF, 28 bytes in all. The loop above adds whole lines only,
  // so the division leaves no remainder.
  EXPECT_EQ(lines.size(), bytes.size() / 28);
  EXPECT_EQ(lines.back(), "+ 05 Mar 21:14:03 BINK Ring");
}

// --- Opening ---------------------------------------------------------------

TEST_F(TextFileTest, OpenFailuresOpenNothing) {
  Write("log.txt", "x\r\n");
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0777), 0);
  // A link to itself, which the system gives up following with an error.
  ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
  ::unsetenv("CORVANE_DRIVE_Q");
  // Over the 255 bytes that common Linux file systems allow for one name.
  const std::string too_long(300, 'n');
  struct Case {
    std::string path;
    OpenMode mode;
    ErrorCode code;
  };
  // A missing parent, or a file in its place, gives PathNotFound in both modes, and FileNotFound
  // is left for a missing last component. A directory opened as a file is an access error. The
  // keyboard cannot be written nor the screen read, so those two devices fail as unavailable.
  const Case cases[] = {
      {Path("missing.txt"), OpenMode::Reading, ErrorCode::FileNotFound},
      {Path("nodir/x.txt"), OpenMode::Reading, ErrorCode::PathNotFound},
      {Path("nodir/x.txt"), OpenMode::Writing, ErrorCode::PathNotFound},
      {Path("nodir/deeper/x.txt"), OpenMode::Writing, ErrorCode::PathNotFound},
      {Path("log.txt/x"), OpenMode::Reading, ErrorCode::PathNotFound},
      {Path("log.txt/x"), OpenMode::Writing, ErrorCode::PathNotFound},
      {Path("sub"), OpenMode::Reading, ErrorCode::PathFileAccessError},
      {Path("sub"), OpenMode::Writing, ErrorCode::PathFileAccessError},
      {Path("SUB\\"), OpenMode::Reading, ErrorCode::PathFileAccessError},
      {Path(too_long), OpenMode::Reading, ErrorCode::BadFileName},
      {Path(too_long), OpenMode::Writing, ErrorCode::BadFileName},
      {Path("loop"), OpenMode::Reading, ErrorCode::BadFileName},
      {Path("loop"), OpenMode::Writing, ErrorCode::BadFileName},
      {Path("bad;name"), OpenMode::Reading, ErrorCode::BadFileName},
      {Path("*.log"), OpenMode::Writing, ErrorCode::BadFileName},
      {"", OpenMode::Reading, ErrorCode::BadFileNameOrChannel},
      {"", OpenMode::Writing, ErrorCode::BadFileNameOrChannel},
      {"Q:\\LOG", OpenMode::Reading, ErrorCode::DeviceUnavailable},
      {"KYBD:", OpenMode::Writing, ErrorCode::DeviceUnavailable},
      {"SCRN:", OpenMode::Reading, ErrorCode::DeviceUnavailable},
      {"COM1:", OpenMode::Reading, ErrorCode::DeviceUnavailable},
      {"LPT2:", OpenMode::Writing, ErrorCode::DeviceUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.mode == OpenMode::Reading ? " for reading" : " for writing"));
    EXPECT_EQ(RaisedBy([&] { OpenTextFile(c.path, 1, c.mode); }), c.code);
    // A failed open must not keep its channel, or the next case would meet FileAlreadyOpen instead
    // of its own error.
    EXPECT_EQ(NextFreeChannel(), 1);
  }
  // Opening for writing may create a file but not the directories above it.
  EXPECT_FALSE(std::filesystem::exists(Path("nodir")));
}

TEST_F(TextFileTest, DeniedAccess) {
  if (::geteuid() == 0) GTEST_SKIP() << "root is never denied";
  Write("read-only.txt", "old\r\n");
  Write("unreadable.txt", "old\r\n");
  // Mode 0555 lets the directory be searched but not written, so it is creating the new file that
  // fails.
  ASSERT_EQ(::mkdir(Path("locked").c_str(), 0555), 0);
  ::chmod(Path("read-only.txt").c_str(), 0444);
  ::chmod(Path("unreadable.txt").c_str(), 0);
  EXPECT_EQ(RaisedBy([&] { OpenTextFile(Path("read-only.txt"), 1, OpenMode::Writing); }),
            ErrorCode::PathFileAccessError);
  EXPECT_EQ(RaisedBy([&] { OpenTextFile(Path("unreadable.txt"), 1, OpenMode::Reading); }),
            ErrorCode::PathFileAccessError);
  EXPECT_EQ(RaisedBy([&] { OpenTextFile(Path("locked/new.txt"), 1, OpenMode::Writing); }),
            ErrorCode::PathFileAccessError);
  EXPECT_EQ(Read("read-only.txt"), "old\r\n");
}

TEST_F(TextFileTest, NoFreeFileHandle) {
  SKIP_WHEN_SANITIZED();
  Write("log", "x\r\n");
  struct Case {
    std::string path;
    OpenMode mode;
    int code;
  };
  // The same shortage has two results: opening for reading reports FileNotFound, opening for
  // writing TooManyFiles, whether or not the file exists.
  const Case cases[] = {
      {Path("log"), OpenMode::Reading, static_cast<int>(ErrorCode::FileNotFound)},
      {Path("log"), OpenMode::Writing, static_cast<int>(ErrorCode::TooManyFiles)},
      {Path("new"), OpenMode::Writing, static_cast<int>(ErrorCode::TooManyFiles)},
  };
  for (const Case& c : cases) {
    // An error raised in the child becomes its exit status, which is why the codes are kept as
    // int. The lowered limit goes away with the child and does not reach later tests.
    const int status = ExitStatusInChild([&] {
      // Every descriptor below the lowest free one is taken, so a limit at
      // that number leaves none.
      const int lowest_free = ::open("/dev/null", O_RDONLY);
      ::close(lowest_free);
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      // If 3 is the lowest free number, a limit of 3 allows only 0 to 2, and those are taken.
      limit.rlim_cur = static_cast<rlim_t>(lowest_free);
      ::setrlimit(RLIMIT_NOFILE, &limit);
      OpenTextFile(c.path, 1, c.mode);
      return 0;
    });
    EXPECT_EQ(status, c.code) << c.path;
  }
}

TEST_F(TextFileTest, SameFileOpenForWriting) {
  Write("binkley.log", "line\r\n");
  ASSERT_EQ(::link(Path("binkley.log").c_str(), Path("hard").c_str()), 0);
  ASSERT_EQ(::symlink("binkley.log", Path("soft").c_str()), 0);
  OpenTextFile(Path("binkley.log"), 1, OpenMode::Reading);
  // All of these lead to the file that channel 1 is reading, by case, by link or through x, which
  // does not exist. Writing to one of them would change the file under its reader.
  for (const std::string name : {"binkley.log", "BINKLEY.LOG", "hard", "soft", "./x/../soft"}) {
    EXPECT_EQ(RaisedBy([&] { OpenTextFile(Path(name), 2, OpenMode::Writing); }),
              ErrorCode::FileAlreadyOpen)
        << name;
  }
  // Reading it again is allowed, and the first open is untouched.
  OpenTextFile(Path("hard"), 2, OpenMode::Reading);
  EXPECT_EQ(ReadLine(1), "line");
  EXPECT_EQ(ReadLine(2), "line");

  OpenTextFile(Path("report"), 3, OpenMode::Writing);
  // Two writers clash just as a reader and a writer do, and REPORT is recognised as report despite
  // its case.
  EXPECT_EQ(RaisedBy([&] { OpenTextFile(Path("REPORT"), 4, OpenMode::Writing); }),
            ErrorCode::FileAlreadyOpen);
  // The refusal is one-sided: a file being written may still be opened for reading.
  OpenTextFile(Path("report"), 4, OpenMode::Reading);
}

TEST_F(TextFileTest, Channels) {
  Write("a", "A\r\n");
  Write("b", "B\r\n");
  EXPECT_EQ(NextFreeChannel(), 1);
  // Asking twice gives the same number, because the question reserves nothing. Only an open takes
  // the channel.
  EXPECT_EQ(NextFreeChannel(), 1);
  for (const Channel channel : {Channel{0}, Channel{-1}, Channel{256}}) {
    EXPECT_EQ(RaisedBy([&] { OpenTextFile(Path("a"), channel, OpenMode::Reading); }),
              ErrorCode::BadFileNameOrChannel)
        << channel;
  }
  OpenTextFile(Path("a"), kFirstChannel, OpenMode::Reading);
  OpenTextFile(Path("b"), 3, OpenMode::Reading);
  OpenTextFile(Path("b"), kLastChannel, OpenMode::Reading);
  // The lowest gap is given, not the number after the highest channel in use.
  EXPECT_EQ(NextFreeChannel(), 2);
  // The error is about the channel, not the file: b is already open twice for reading. The next
  // line shows that channel 1 keeps its first file.
  EXPECT_EQ(RaisedBy([&] { OpenTextFile(Path("b"), 1, OpenMode::Reading); }),
            ErrorCode::FileAlreadyOpen);
  EXPECT_EQ(ReadLine(1), "A");

  // Channel 2 is not open, and 0 and 300 are out of range. Closing them is accepted silently, and
  // channel 3 stays open.
  CloseChannels({1, 2, 0, 300});
  EXPECT_EQ(NextFreeChannel(), 1);
  EXPECT_EQ(ReadLine(3), "B");
  CloseAllFiles();
  EXPECT_EQ(RaisedBy([] { AtEndOfFile(3); }), ErrorCode::BadFileNameOrChannel);
  EXPECT_EQ(RaisedBy([] { ReadLine(kLastChannel); }), ErrorCode::BadFileNameOrChannel);
}

TEST_F(TextFileTest, AllChannelsTaken) {
  Write("log", "A\r\n");
  for (Channel channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    OpenTextFile(Path("log"), channel, OpenMode::Reading);
  }
  // The check covers the whole expression: with no channel left, asking for one and opening it
  // must end in this error, whichever of the two calls raises it.
  EXPECT_EQ(RaisedBy([&] { OpenTextFile(Path("log"), NextFreeChannel(), OpenMode::Reading); }),
            ErrorCode::BadFileNameOrChannel);
  CloseChannels({7});
  EXPECT_EQ(NextFreeChannel(), 7);
}

TEST_F(TextFileTest, OperationsOnAWrongChannel) {
  Write("log", "A\r\n");
  OpenTextFile(Path("log"), 1, OpenMode::Reading);
  OpenTextFile(Path("report"), 2, OpenMode::Writing);
  struct Case {
    std::string name;
    std::function<void()> call;
    ErrorCode code;
  };
  // An open channel used in the wrong direction gives BadFileMode. One that is closed or out of
  // range gives BadFileNameOrChannel for reading and writing alike.
  const Case cases[] = {
      {"AtEndOfFile on a report", [] { AtEndOfFile(2); }, ErrorCode::BadFileMode},
      {"ReadLine on a report", [] { ReadLine(2); }, ErrorCode::BadFileMode},
      {"WriteText on a log", [] { WriteText(1, "x"); }, ErrorCode::BadFileMode},
      {"WriteLine on a log", [] { WriteLine(1, "x"); }, ErrorCode::BadFileMode},
      {"AtEndOfFile closed", [] { AtEndOfFile(3); }, ErrorCode::BadFileNameOrChannel},
      {"ReadLine closed", [] { ReadLine(3); }, ErrorCode::BadFileNameOrChannel},
      {"ReadLine 0", [] { ReadLine(0); }, ErrorCode::BadFileNameOrChannel},
      {"WriteText closed", [] { WriteText(3, "x"); }, ErrorCode::BadFileNameOrChannel},
      {"WriteLine 256", [] { WriteLine(256, "x"); }, ErrorCode::BadFileNameOrChannel},
      {"WriteText 0", [] { WriteText(0, "x"); }, ErrorCode::BadFileNameOrChannel},
  };
  for (const Case& c : cases) EXPECT_EQ(RaisedBy(c.call), c.code) << c.name;
  // The refused writes and the failed reads have not moved the log's position.
  EXPECT_EQ(ReadLine(1), "A");
}

TEST_F(TextFileTest, NamesIgnoreCase) {
  Write("binkley.log", "lower\r\n");
  OpenTextFile(Path("BINKLEY.LOG"), 1, OpenMode::Reading);
  EXPECT_EQ(ReadLine(1), "lower");

  OpenTextFile(Path("BINKLEY.Log"), 2, OpenMode::Reading);
  EXPECT_EQ(ReadLine(2), "lower");
  CloseAllFiles();

  // An existing report in another case is written over, a missing one is
  // created as the user spelled it.
  Write("report.txt", "old\r\n");
  OpenTextFile(Path("REPORT.TXT"), 1, OpenMode::Writing);
  OpenTextFile(Path("New.Report"), 2, OpenMode::Writing);
  WriteLine(1, "one");
  WriteLine(2, "two");
  CloseAllFiles();
  EXPECT_EQ(Read("report.txt"), "one\r\n");
  EXPECT_EQ(Read("New.Report"), "two\r\n");
  // Writing over report.txt must not leave a second file in the user's spelling beside it.
  EXPECT_FALSE(std::filesystem::exists(Path("REPORT.TXT")));
  EXPECT_FALSE(std::filesystem::exists(Path("NEW.REPORT")));
}

TEST_F(TextFileTest, MappedDrive) {
  ASSERT_EQ(::mkdir(Path("bt").c_str(), 0777), 0);
  Write("bt/binkley.log", "mapped\r\n");
  ::setenv("CORVANE_DRIVE_X", dir_.Path().c_str(), 1);
  OpenTextFile("x:\\BT\\Binkley.Log", 1, OpenMode::Reading);
  OpenTextFile("X:/bt/../report.txt", 2, OpenMode::Writing);
  ::unsetenv("CORVANE_DRIVE_X");
  // Drive X is no longer mapped here. The mapping matters only while a path is opened, and the
  // channels go on working without it.
  WriteLine(2, ReadLine(1));
  CloseAllFiles();
  EXPECT_EQ(Read("report.txt"), "mapped\r\n");
}

// --- Writing ---------------------------------------------------------------

TEST_F(TextFileTest, LinesEndWithCrLfAndAreNeverWrapped) {
  // Far over the 32767 bytes a line may have when it is read, since writing sets no such limit.
  const std::string long_line(100000, 'r');
  OpenTextFile(Path("report"), 1, OpenMode::Writing);
  WriteText(1, "ab");
  WriteText(1, "");
  WriteText(1, "c");
  WriteLine(1, "d");
  WriteLine(1, "");
  WriteLine(1, long_line);
  WriteText(1, "tail");
  CloseChannels({1});
  EXPECT_EQ(Read("report"), "abcd\r\n\r\n" + long_line + "\r\ntail");
}

TEST_F(TextFileTest, ReportUntouchedUntilItsFirstBlockGoesOut) {
  Write("report", "old\r\n");
  OpenTextFile(Path("report"), 1, OpenMode::Writing);
  WriteLine(1, "new");
  // The short line is still in the buffer, and the old contents are not cut before something goes
  // out.
  EXPECT_EQ(Read("report"), "old\r\n");
  CloseChannels({1});
  EXPECT_EQ(Read("report"), "new\r\n");
}

TEST_F(TextFileTest, ReportClosedWithoutWritingIsEmptied) {
  Write("report", "old contents\r\n");
  OpenTextFile(Path("report"), 1, OpenMode::Writing);
  CloseAllFiles();
  // The close has to cut the file even with an empty buffer, or the old contents would pass for
  // the new report.
  EXPECT_EQ(Read("report"), "");
}

TEST_F(TextFileTest, FullBufferGoesOutBeforeTheClose) {
  // Longer than what is written, so a missing cut would leave its tail.
  Write("report", std::string(200000, 'o'));
  const std::string text(70000, 'n');
  OpenTextFile(Path("report"), 1, OpenMode::Writing);
  WriteText(1, text);
  const std::string before_close = Read("report");
  // The buffer's size is left open: some of the text, but not all of it, must be out by now. The
  // prefix check below also shows that none of the old contents follow it.
  EXPECT_FALSE(before_close.empty());
  EXPECT_LT(before_close.size(), text.size());
  EXPECT_EQ(before_close, text.substr(0, before_close.size()));
  CloseChannels({1});
  EXPECT_EQ(Read("report"), text);
}

TEST_F(TextFileTest, FullDiskClosesTheReport) {
  // On Linux each write to /dev/full fails for lack of space, though opening it succeeds.
  OpenTextFile("/dev/full", 1, OpenMode::Writing);
  WriteLine(1, "row");
  // The row was only buffered, so its failure comes out at the close. The channel is freed all the
  // same.
  EXPECT_EQ(RaisedBy([] { CloseChannels({1}); }), ErrorCode::DiskFull);
  EXPECT_EQ(NextFreeChannel(), 1);

  OpenTextFile("/dev/full", 1, OpenMode::Writing);
  // More than the buffer holds, so the failure comes from WriteText itself. That closes the
  // channel, and the next write finds it not open.
  EXPECT_EQ(RaisedBy([] { WriteText(1, std::string(kReadBlock + 1, 'x')); }), ErrorCode::DiskFull);
  EXPECT_EQ(RaisedBy([] { WriteText(1, "x"); }), ErrorCode::BadFileNameOrChannel);

  OpenTextFile("/dev/full", 1, OpenMode::Writing);
  WriteLine(1, "row");
  EXPECT_EQ(RaisedBy([] { CloseAllFiles(); }), ErrorCode::DiskFull);
  EXPECT_EQ(NextFreeChannel(), 1);
}

TEST_F(TextFileTest, DevicesAndFifosAreWrittenButNotCut) {
  OpenTextFile("/dev/null", 1, OpenMode::Writing);
  WriteLine(1, "gone");
  CloseChannels({1});

  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // Opening a FIFO for writing waits for a reader. This end is opened without blocking, so it
  // succeeds before there is a writer, and the open below then returns at once.
  const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OpenTextFile(Path("FIFO"), 1, OpenMode::Writing);
  WriteLine(1, "through");
  CloseChannels({1});
  char bytes[32] = {};
  // Seven letters and CR LF make 9 bytes. The array starts as zeros, so the text read into it is
  // terminated for the comparison below.
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 9);
  EXPECT_EQ(std::string(bytes), "through\r\n");
  ::close(reader);
}

TEST_F(TextFileTest, ReportOnAPipeWithoutReader) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const int status = ExitStatusInChild([&] {
    StartConsole();  // ignores SIGPIPE
    // The reader is there only to let the open succeed. It is closed before anything is written,
    // so the write fails with a broken pipe, and that reaches the parent as DeviceError only
    // because the signal is ignored.
    const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    OpenTextFile(Path("fifo"), 1, OpenMode::Writing);
    ::close(reader);
    WriteLine(1, "row");
    CloseChannels({1});
    return 0;
  });
  EXPECT_EQ(status, static_cast<int>(ErrorCode::DeviceError));
}

// --- Devices -----------------------------------------------------------------

TEST_F(TextFileTest, KeyboardAndScreenAreStandardInputAndOutput) {
  // Each string holds two names of five characters and a blank between them, so substr(0, 5) is
  // the input device and substr(6) the output device.
  for (const std::string names : {"KYBD: SCRN:", "cons: Cons:"}) {
    SCOPED_TRACE(names);
    Write("in", "one\r\ntwo\r\n");
    // Standard output is appended to, never cut.
    Write("out", "earlier\n");
    Write("err", "");
    const int status = ExitStatusInChild([&] {
      Redirect(STDIN_FILENO, Path("in"), O_RDONLY);
      Redirect(STDOUT_FILENO, Path("out"), O_WRONLY | O_APPEND);
      Redirect(STDERR_FILENO, Path("err"), O_WRONLY);
      StartConsole();
      WriteLine(kConsole, "before");
      OpenTextFile(names.substr(0, 5), 1, OpenMode::Reading);
      WriteLine(kConsole, "still before");
      // From here on the report has standard output to itself and console text goes to standard
      // error. Opening the input device has not caused that move, as the line before this one
      // shows.
      OpenTextFile(names.substr(6), 2, OpenMode::Writing);
      WriteLine(kConsole, "after");
      while (!AtEndOfFile(1)) WriteLine(2, ReadLine(1));
      CloseAllFiles();
      // Hands the console's descriptor to the parent as the exit status.
      return ConsoleDescriptor();
    });
    EXPECT_EQ(status, STDERR_FILENO);
    // Console lines end with LF alone, while lines written through a channel end with CR LF, even
    // on the same output.
    EXPECT_EQ(Read("out"), "earlier\nbefore\nstill before\none\r\ntwo\r\n");
    EXPECT_EQ(Read("err"), "after\n");
  }
}

TEST_F(TextFileTest, ReportOnStandardOutputWhenItIsTheLog) {
  Write("binkley.log", "line\r\n");
  const int status = ExitStatusInChild([&] {
    Redirect(STDOUT_FILENO, Path("binkley.log"), O_WRONLY | O_APPEND);
    OpenTextFile(Path("binkley.log"), 1, OpenMode::Reading);
    // SCRN: names no path, so the clash can only be found from the file that standard output leads
    // to. Without this check the report would be appended to the log while it is being read. The
    // error ends the child before it can return 0.
    OpenTextFile("SCRN:", 2, OpenMode::Writing);
    return 0;
  });
  EXPECT_EQ(status, static_cast<int>(ErrorCode::FileAlreadyOpen));
}

}  // namespace
}  // namespace corvane
