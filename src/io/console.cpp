#include "io/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <string>

#include "io/descriptor.h"

namespace corvane {

namespace {

constexpr int kStreamWidth = 80;
constexpr int kTabWidth = 8;
// The status mark as a terminal shows it: U+25A0 in UTF-8.
constexpr std::string_view kShownStatusMark = "\xE2\x96\xA0";
constexpr std::string_view kShowCursorSequence = "\x1b[?25h";

enum class Route { Screen, Stream };
enum class LineEnd { No, Yes };

struct ConsoleState {
  Route route = Route::Stream;
  int width = kStreamWidth;
  int column = 0;
  int descriptor = STDOUT_FILENO;
  bool quiet = false;
  // A status line begun but not ended, in quiet mode.
  bool dropping = false;
};

// The program-wide console.
ConsoleState console;

// Every failure is dropped: the console must never stop the run.
void WriteIgnoringFailures(std::string_view bytes) {
  static_cast<void>(WriteAll(console.descriptor, bytes.data(), bytes.size()));
}

void AdvanceColumn(char byte) {
  if (byte == '\n' || byte == '\r') {
    console.column = 0;
    return;
  }
  console.column = byte == '\t' ? (console.column / kTabWidth + 1) * kTabWidth : console.column + 1;
  // A terminal goes on at the start of the next row once a row is full.
  if (console.route == Route::Screen && console.column >= console.width) console.column = 0;
}

// In quiet mode: true for text that belongs to a status line.
bool DroppedAsStatus(std::string_view text, LineEnd line_end) {
  if (!console.quiet) return false;
  if (!console.dropping) {
    if (console.column != 0 || !text.starts_with(kStatusMark)) return false;
    console.dropping = line_end == LineEnd::No;
    return true;
  }
  console.dropping = false;
  if (text.starts_with("! ")) return false;
  console.dropping = line_end == LineEnd::No;
  return true;
}

void PutConsoleText(std::string_view text, LineEnd line_end) {
  if (DroppedAsStatus(text, line_end)) return;
  // Built whole, so that one line goes out in one write.
  std::string shown;
  shown.reserve(text.size() + kShownStatusMark.size() + 2);
  // The mark is one byte and one column, so the text's size is its width.
  const auto text_width = static_cast<std::ptrdiff_t>(text.size());
  if (console.column != 0 && text_width > console.width - console.column) {
    shown += '\n';
    console.column = 0;
  }
  if (text.starts_with(kStatusMark)) {
    shown += kShownStatusMark;
    AdvanceColumn(text.front());
    text.remove_prefix(1);
  }
  for (const char byte : text) AdvanceColumn(byte);
  shown += text;
  if (line_end == LineEnd::Yes) {
    shown += '\n';
    console.column = 0;
  }
  WriteIgnoringFailures(shown);
}

}  // namespace

void StartConsole() {
  // A closed pipe must not end the run: writes then fail with EPIPE, which
  // the console drops and the report turns into an error code.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  console = ConsoleState{};
  if (::isatty(STDOUT_FILENO) == 1) {
    console.route = Route::Screen;
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
      console.width = size.ws_col;
    }
  }
}

void MoveConsoleToStandardError() {
  console.descriptor = STDERR_FILENO;
  // Nothing has been written to standard error yet.
  console.column = 0;
}

int ConsoleDescriptor() { return console.descriptor; }

void QuietConsole() { console.quiet = true; }

void ShowCursor() {
  if (console.route == Route::Screen) WriteIgnoringFailures(kShowCursorSequence);
}

void WriteText(Console, std::string_view text) { PutConsoleText(text, LineEnd::No); }

void WriteLine(Console, std::string_view text) { PutConsoleText(text, LineEnd::Yes); }

}  // namespace corvane
