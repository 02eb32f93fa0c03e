#pragma once

#include <string_view>

namespace corvane {

// The console is the one place where progress and error lines go. It never
// fails: a write that the system refuses is dropped.
struct Console {};
inline constexpr Console kConsole{};

// Status lines begin with this mark (byte 254 of code page 437) and a blank.
inline constexpr std::string_view kStatusMark = "\xFE ";

// Decides the route (terminal or stream) and width once, at program start.
void StartConsole();

// From now on the console writes to standard error, because the report
// itself goes to standard output.
void MoveConsoleToStandardError();

// The file descriptor the console writes to; the fatal stop writes there too.
int ConsoleDescriptor();

// From now on status lines are not shown: a line begun with the status mark
// is dropped to its end, unless an error line goes on in it, which is then
// shown as a line of its own. Error lines are shown as ever.
void QuietConsole();

void ShowCursor();
void WriteText(Console, std::string_view text);
void WriteLine(Console, std::string_view text);

}  // namespace corvane
