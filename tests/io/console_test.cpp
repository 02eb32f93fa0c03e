/*
 * Checks the bytes the console writes, and the points at which it starts a new line because a text
 * would not fit the row. Each case runs in a child process, so its redirected descriptors and the
 * console's column and quiet state cannot leak into the next. Output goes to a file or a pipe for
 * the stream cases and to a pseudo-terminal for the screen cases, and the parent compares what
 * arrived. In the child, StartConsole comes after standard output has been replaced and before
 * anything is written.
 */
#include "io/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::ExitStatusInChild;
using testing::ReadBytes;
using testing::Redirect;

// What the console writes when standard output is a file.
std::string StreamOutput(const std::function<void()>& body) {
  const testing::TempDir dir;
  const std::string out = dir.File("out");
  // The lambda's result becomes the child's exit status, which is how a failure in there reaches
  // the parent.
  const int status = ExitStatusInChild([&] {
    Redirect(STDOUT_FILENO, out);
    StartConsole();
    body();
    return 0;
  });
  EXPECT_EQ(status, 0);
  return ReadBytes(out);
}

std::string Repeat(char byte, std::size_t count) { return std::string(count, byte); }

struct StreamCase {
  std::string name;
  std::function<void()> body;
  std::string expected;
};

// A stream counts as 80 columns wide. A text that would pass column 80 gets a line end in front,
// unless it is empty or the line is still at its first column.
TEST(ConsoleStream, LineRuleColumnsAndMark) {
  const StreamCase cases[] = {
      {"TextThenLineShareOneLine",
       [] {
         WriteText(kConsole, Repeat('a', 20));
         WriteLine(kConsole, Repeat('b', 19));
       },
       Repeat('a', 20) + Repeat('b', 19) + "\n"},
      {"WideLineAtColumnZeroHasNoLineEndInFront",
       [] {
         WriteLine(kConsole, Repeat('c', 100));
         WriteLine(kConsole, "d");
       },
       Repeat('c', 100) + "\nd\n"},
      {"TextThatFitsTheRestStaysOnTheLine",
       [] {
         // 70 + 10 = 80 just fits; the next case makes it 81 and breaks the line.
         WriteText(kConsole, Repeat('a', 70));
         WriteText(kConsole, Repeat('b', 10));
       },
       Repeat('a', 70) + Repeat('b', 10)},
      {"TextThatDoesNotFitStartsANewLine",
       [] {
         WriteText(kConsole, Repeat('a', 70));
         WriteLine(kConsole, Repeat('b', 11));
       },
       Repeat('a', 70) + "\n" + Repeat('b', 11) + "\n"},
      {"PastTheWidthEverythingStartsANewLine",
       [] {
         WriteText(kConsole, Repeat('a', 100));
         WriteText(kConsole, "b");
       },
       Repeat('a', 100) + "\nb"},
      {"EmptyTextNeverStartsANewLine",
       [] {
         WriteText(kConsole, Repeat('a', 80));
         WriteLine(kConsole, "");
       },
       Repeat('a', 80) + "\n"},
      {"TabCountsToTheNextStop",
       [] {
         // The tab moves from column 1 to 8, and 8 + 72 fills the 80 columns, so the "b" has to
         // start a new line.
         WriteText(kConsole, "x\t");
         WriteText(kConsole, Repeat('a', 72));
         WriteText(kConsole, "b");
       },
       "x\t" + Repeat('a', 72) + "\nb"},
      {"LineEndInsideTheTextRestartsTheColumn",
       [] {
         // Only the 75 bytes after the line end count, and 75 + 6 = 81 is too wide.
         WriteText(kConsole, "ab\n" + Repeat('c', 75));
         WriteText(kConsole, Repeat('d', 6));
       },
       "ab\n" + Repeat('c', 75) + "\n" + Repeat('d', 6)},
      {"StatusMarkShownAsUtf8",
       [] { WriteLine(kConsole, std::string(kStatusMark) + "Scanning logfile. "); },
       "\xE2\x96\xA0 Scanning logfile. \n"},
      {"StatusMarkIsOneColumn",
       [] {
         // The mark and its blank take 2 columns though they are written as 4 bytes: 2 + 68 + 10 =
         // 80. Counted in bytes, the line would already break before the b's.
         WriteText(kConsole, std::string(kStatusMark) + Repeat('a', 68));
         WriteText(kConsole, Repeat('b', 10));
         WriteText(kConsole, "c");
       },
       "\xE2\x96\xA0 " + Repeat('a', 68) + Repeat('b', 10) + "\nc"},
      {"OtherBytesAsTheyAre",
       [] {
         // 0xFE is turned into the mark only where it opens a text and a blank follows; here it
         // stands inside a text or has no blank after it.
         WriteLine(kConsole, "x\xFE y\x81\xFF");
         WriteLine(kConsole, "\xFEz");
       },
       "x\xFE y\x81\xFF\n\xFEz\n"},
      {"ShowCursorWritesNothing",
       [] {
         ShowCursor();
         WriteLine(kConsole, "x");
       },
       "x\n"},
  };
  for (const StreamCase& c : cases) EXPECT_EQ(StreamOutput(c.body), c.expected) << c.name;
}

TEST(ConsoleStream, QuietDropsStatusLinesOnly) {
  const StreamCase cases[] = {
      {"AStatusLineGoesAnErrorLineStays",
       [] {
         WriteLine(kConsole, "\xFE Using config file X.CFG");
         WriteLine(kConsole, "! Runtime error: 53");
       },
       "! Runtime error: 53\n"},
      {"AStatusLineLeftOpenGoesToItsEnd",
       [] {
         // Dropping lasts until the line ends, so the line end written by the next call is dropped
         // as well.
         WriteText(kConsole, "\xFE Scanning logfile. ");
         WriteLine(kConsole, "");
         WriteLine(kConsole, "plain");
       },
       "plain\n"},
      {"AnErrorGoingOnInADroppedLineIsALineOfItsOwn",
       [] {
         // The error neither vanishes with the open status line nor gets an empty line in front,
         // as nothing of that line was shown.
         WriteText(kConsole, "\xFE Scanning logfile. ");
         WriteLine(kConsole, "! Runtime error: 6");
       },
       "! Runtime error: 6\n"},
      {"TheMarkInsideALineIsNoStatusLine",
       [] {
         // The line already holds "! ", so the mark is shown and nothing is dropped.
         WriteText(kConsole, "! ");
         WriteLine(kConsole, "\xFE x");
       },
       "! \xE2\x96\xA0 x\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(StreamOutput([&] {
                QuietConsole();
                c.body();
              }),
              c.expected)
        << c.name;
  }
}

TEST(ConsoleStream, MovesToStandardError) {
  const testing::TempDir dir;
  const int status = ExitStatusInChild([&] {
    Redirect(STDOUT_FILENO, dir.File("out"));
    Redirect(STDERR_FILENO, dir.File("err"));
    StartConsole();
    const int before = ConsoleDescriptor();
    WriteText(kConsole, Repeat('a', 70));
    // If the column were carried over, 70 + 70 would pass 80 and standard error would begin with a
    // line end.
    MoveConsoleToStandardError();
    // A new stream starts at its first column.
    WriteLine(kConsole, Repeat('b', 70));
    return before == STDOUT_FILENO && ConsoleDescriptor() == STDERR_FILENO ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(dir.File("out")), Repeat('a', 70));
  EXPECT_EQ(ReadBytes(dir.File("err")), Repeat('b', 70) + "\n");
}

// The pipe is made in the child, so closing its read end leaves no reader, and a write would by
// default end the process with SIGPIPE. Status 7 shows that the body ran to its end; 1 means that
// no pipe could be made.
TEST(ConsoleStream, ClosedPipeDoesNotStopTheProgram) {
  const int status = ExitStatusInChild([] {
    int ends[2];
    if (::pipe(ends) != 0) return 1;
    ::close(ends[0]);
    ::dup2(ends[1], STDOUT_FILENO);
    StartConsole();
    WriteLine(kConsole, "nobody reads this");
    WriteText(kConsole, "nor this");
    return 7;
  });
  EXPECT_EQ(status, 7);
}

// What the console writes when standard output is a terminal of the given
// width (0: the terminal does not tell).
std::string TerminalOutput(unsigned short columns, const std::function<void()>& body) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  if (master < 0) return {};
  ::grantpt(master);
  ::unlockpt(master);
  // ptsname may reuse its buffer, so the name is copied. The window size is set before the fork,
  // so that it is in place when the child starts its console.
  const std::string terminal = ::ptsname(master);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ::ioctl(master, TIOCSWINSZ, &size);

  const pid_t child = ::fork();
  if (child == 0) {
    const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);  // no LF to CR LF on the way out
    ::tcsetattr(slave, TCSANOW, &settings);
    ::dup2(slave, STDOUT_FILENO);
    ::close(slave);
    StartConsole();
    body();
    ::_exit(0);
  }
  // Reading comes before waitpid: a child blocked on a full terminal buffer would never exit.
  std::string output;
  char bytes[4096];
  for (;;) {
    const ssize_t count = ::read(master, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // EIO once the child has closed its side
    output.append(bytes, static_cast<std::size_t>(count));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  return output;
}

// Width 40: 30 + 11 passes it and gets a line end, while 11 + 29 fills the row exactly. Unlike a
// stream, a terminal then needs no line end before the d's, nor before the mark after the 40 d's.
// The cursor sequence takes no column.
TEST(ConsoleScreen, TerminalWidthCursorAndWrap) {
  const std::string output = TerminalOutput(40, [] {
    ShowCursor();
    WriteText(kConsole, Repeat('a', 30));
    WriteText(kConsole, Repeat('b', 11));
    // Fills the row, so the terminal goes on at the start of the next one.
    WriteText(kConsole, Repeat('c', 29));
    WriteText(kConsole, Repeat('d', 40));
    WriteLine(kConsole, std::string(kStatusMark) + "done");
  });
  EXPECT_EQ(output, "\x1b[?25h" + Repeat('a', 30) + "\n" + Repeat('b', 11) + Repeat('c', 29) +
                        Repeat('d', 40) + "\xE2\x96\xA0 done\n");
}

TEST(ConsoleScreen, WidthUnknownIsEighty) {
  const std::string output = TerminalOutput(0, [] {
    // With a narrower fallback than 80, the b's would get a line end in front. The "c" gets none
    // because the row is full and the terminal moves on by itself.
    WriteText(kConsole, Repeat('a', 70));
    WriteText(kConsole, Repeat('b', 10));
    WriteText(kConsole, "c");
  });
  EXPECT_EQ(output, Repeat('a', 70) + Repeat('b', 10) + "c");
}

}  // namespace
}  // namespace corvane
