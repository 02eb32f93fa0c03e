/*
 * Turns failures, warnings and usage errors into text on standard error. A public function wraps
 * its enumerator or errno in a Key, finds the words for it in kTable, adds the file, line or
 * detail at hand, and passes the result to WriteDiagnostic, which adds the program's name and the
 * line end. DiagnoseRuntimeError takes the longest path: FileConcerned picks the file,
 * IsAboutALine decides on a line number, and ReasonText chooses the words. Nothing here changes
 * shared state, but that path reads the file in work and the records of the channels, so it must
 * run while they still describe the failure. The functions return after writing; ending the
 * program is left to the caller.
 */
#include "driver/diagnostics.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>

#include "driver/file_opening.h"
#include "io/descriptor.h"
#include "io/paths.h"
#include "io/text_file.h"

namespace corvane {

namespace {

// What a row of the table describes: a reason of the program's own, an
// errno, an ErrorCode (when the error has neither), a configuration or
// usage problem, a file's role, or one of the fixed messages.
enum class Kind : std::uint8_t { Reason, SystemError, Code, Config, Usage, Role, Message };

// A new enumerator needs its row in kTable as well, because a lookup without one yields an empty
// text rather than an error.
enum class Message {
  Warning,
  NoSession,
  NoneInWindow,
  LookedUpIn,
  StartOutOfMemory,
  StartSetUpFailed,
  StoppedBySignal,
  UsageSummary,
  UsageHint,
};

// The kind is part of the key because the numbers alone collide: UnrecognisedKeyword,
// UnknownOption and Warning are all 0 in their own enumerations. Equality compares both members.
struct Key {
  Kind kind;
  int value;
  constexpr bool operator==(const Key&) const = default;
};

// The argument's enumeration selects the kind, so a row and its lookup cannot disagree about it.
// All of these are constexpr, as the constexpr table requires.
constexpr Key Of(FailureReason reason) { return {Kind::Reason, static_cast<int>(reason)}; }
// An errno is a bare int with no enumeration to select an overload by, hence a name of its own.
constexpr Key OfErrno(int error) { return {Kind::SystemError, error}; }
constexpr Key Of(ErrorCode code) { return {Kind::Code, static_cast<int>(code)}; }
constexpr Key Of(ConfigProblem problem) { return {Kind::Config, static_cast<int>(problem)}; }
constexpr Key Of(UsageProblem problem) { return {Kind::Usage, static_cast<int>(problem)}; }
constexpr Key Of(FileRole role) { return {Kind::Role, static_cast<int>(role)}; }
constexpr Key Of(Message message) { return {Kind::Message, static_cast<int>(message)}; }

// The text views a string literal, so a view taken from the table stays valid for the whole run.
struct Row {
  Key key;
  std::string_view text;
};

// Every text the diagnostics show; one row per reason. An error is told by
// its own reason when it has one, else by its errno, else by its code.
constexpr Row kTable[] = {
    // The program's own reasons.
    {Of(FailureReason::SameFileAsOpenFile), "the same file as the"},
    {Of(FailureReason::SameFileAsConfiguration), "the same file as the configuration"},
    {Of(FailureReason::SameFileAsReport), "the same file as the report"},
    {Of(FailureReason::SameFileAsHeader), "the same file as the header"},
    {Of(FailureReason::SameFileAsFooter), "the same file as the footer"},
    {Of(FailureReason::EmptyPath), "no file named"},
    {Of(FailureReason::BadCharacterInName), "a character a file name may not hold"},
    {Of(FailureReason::AboveTheRoot), "\"..\" above the root directory"},
    {Of(FailureReason::DriveNotMapped), "drive letter not mapped: no CORVANE_DRIVE_"},
    {Of(FailureReason::DeviceNotThatWay), "a device that cannot be opened this way"},
    {Of(FailureReason::UnknownDevice), "a device that is not supported"},
    {Of(FailureReason::DamagedGzipData), "damaged gzip data"},
    {Of(FailureReason::GzipDataCutShort), "gzip data cut short"},
    {Of(FailureReason::DamagedBzip2Data), "damaged bzip2 data"},
    {Of(FailureReason::Bzip2DataCutShort), "bzip2 data cut short"},
    {Of(FailureReason::DamagedXzData), "damaged xz data"},
    {Of(FailureReason::XzDataCutShort), "xz data cut short"},
    {Of(FailureReason::DamagedLzmaData), "damaged lzma data"},
    {Of(FailureReason::LzmaDataCutShort), "lzma data cut short"},
    {Of(FailureReason::DamagedLzipData), "damaged lzip data"},
    {Of(FailureReason::LzipDataCutShort), "lzip data cut short"},
    {Of(FailureReason::DamagedZstdData), "damaged zstd data"},
    {Of(FailureReason::ZstdDataCutShort), "zstd data cut short"},
    {Of(FailureReason::DamagedLz4Data), "damaged lz4 data"},
    {Of(FailureReason::Lz4DataCutShort), "lz4 data cut short"},
    {Of(FailureReason::TrailingData), "data after the end of the compressed stream"},
    {Of(FailureReason::DecoderMemoryLimit),
     "the decoder would need more memory than it may take (256 MiB, a zstd window of 128 MiB)"},
    {Of(FailureReason::LineTooLong), "a line longer than 32767 characters"},
    {Of(FailureReason::OldContentsNotKept), "its old contents cannot be kept beside it"},
    // The system's words.
    {OfErrno(ENOENT), "no such file or directory"},
    {OfErrno(ENOTDIR), "not a directory"},
    {OfErrno(EACCES), "permission denied"},
    {OfErrno(EPERM), "operation not permitted"},
    {OfErrno(EISDIR), "is a directory"},
    {OfErrno(ENOSPC), "no space left on device"},
    {OfErrno(EDQUOT), "disk quota exceeded"},
    {OfErrno(EFBIG), "file too large"},
    {OfErrno(EROFS), "read-only file system"},
    {OfErrno(ETXTBSY), "text file busy"},
    {OfErrno(EAGAIN), "locked by another program"},
    {OfErrno(EMFILE), "too many open files"},
    {OfErrno(ENFILE), "too many open files in the system"},
    {OfErrno(EIO), "input/output error"},
    {OfErrno(ENAMETOOLONG), "file name too long"},
    {OfErrno(ELOOP), "too many levels of symbolic links"},
    {OfErrno(EPIPE), "broken pipe"},
    {OfErrno(ENXIO), "no such device or address"},
    {OfErrno(ENODEV), "no such device"},
    {OfErrno(ENOMEM), "out of memory"},
    // The codes, for an error that has no more to say.
    {Of(ErrorCode::ArgumentOutOfRange), "argument out of range"},
    {Of(ErrorCode::Overflow), "number out of range"},
    {Of(ErrorCode::OutOfBufferMemory), "no memory for a file buffer"},
    {Of(ErrorCode::DivisionByZero), "division by zero"},
    {Of(ErrorCode::TypeMismatch), "number does not fit its type mark"},
    {Of(ErrorCode::OutOfTextStorage), "out of memory"},
    {Of(ErrorCode::BadFileNameOrChannel), "bad file channel"},
    {Of(ErrorCode::FileNotFound), "file not found"},
    {Of(ErrorCode::BadFileMode), "bad file mode"},
    {Of(ErrorCode::FileAlreadyOpen), "the file is already open"},
    {Of(ErrorCode::DeviceError), "device failure"},
    {Of(ErrorCode::DiskFull), "no space left on device"},
    {Of(ErrorCode::InputPastEnd), "read past the end of the file"},
    {Of(ErrorCode::BadFileName), "bad file name"},
    {Of(ErrorCode::TooManyFiles), "too many files"},
    {Of(ErrorCode::DeviceUnavailable), "no such drive or device"},
    {Of(ErrorCode::PermissionDenied), "refused by a lock or write protection"},
    {Of(ErrorCode::PathFileAccessError), "permission denied"},
    {Of(ErrorCode::PathNotFound), "no such directory"},
    // Configuration problems: the file and line come first.
    {Of(ConfigProblem::UnrecognisedKeyword), "unrecognised keyword"},
    {Of(ConfigProblem::UnrecognisedTotalsValue), "unrecognised TOTALS value"},
    {Of(ConfigProblem::BadDaysValue), "DAYS takes a whole number from 0 to 366, not"},
    {Of(ConfigProblem::LogPathMissing), "no CORVANE line names the Binkley log"},
    {Of(ConfigProblem::ReportPathMissing), "no MSG line names the report"},
    // Usage errors, each followed by the usage text.
    {Of(UsageProblem::UnknownOption), "unrecognised option"},
    {Of(UsageProblem::DateMissing), "a date must follow, as YYYY-MM-DD"},
    {Of(UsageProblem::BadDate), "not a day of the calendar written as YYYY-MM-DD"},
    {Of(Message::UsageSummary),
     "Usage: corvane [-q] [-n] [--today YYYY-MM-DD] [-C config-file]\n"
     "       corvane --help | --version"},
    {Of(Message::UsageHint), "Try 'corvane --help' for more information."},
    // The files, as a reason names them.
    {Of(FileRole::None), "file"},
    {Of(FileRole::Configuration), "configuration"},
    {Of(FileRole::Log), "log"},
    {Of(FileRole::Report), "report"},
    {Of(FileRole::Csv), "CSV"},
    {Of(FileRole::Header), "header"},
    {Of(FileRole::Footer), "footer"},
    // The rest.
    {Of(Message::Warning), "warning"},
    {Of(Message::NoSession), "lines read, no session found"},
    {Of(Message::NoneInWindow), "session(s) found, none in the days"},
    {Of(Message::LookedUpIn), "looked up in"},
    {Of(Message::StartOutOfMemory), "out of memory at start"},
    {Of(Message::StartSetUpFailed), "the program cannot be set up"},
    {Of(Message::StoppedBySignal), "stopped by"},
};

constexpr std::string_view kProgram = "corvane";

// The space is added even when a side is empty, so callers with an optional part test it first.
std::string JoinWords(std::string_view first, std::string_view second) {
  std::string joined(first);
  joined += ' ';
  joined += second;
  return joined;
}

// A linear search in which the first match wins, so a second row with the same key would never be
// shown. A missing row gives nullopt, and each caller picks its own fallback.
std::optional<std::string_view> TextOf(Key key) {
  for (const Row& row : kTable) {
    if (row.key == key) return row.text;
  }
  return std::nullopt;
}

std::string_view TextOf(FileRole role) { return TextOf(Of(role)).value_or("file"); }
std::string_view TextOf(Message message) { return TextOf(Of(message)).value_or(""); }

// An errno the table does not list is told in the system's own words.
std::string SystemText(int error) {
  // Table first, so that the wording of the listed errors does not depend on the C library.
  if (const std::optional<std::string_view> text = TextOf(OfErrno(error))) {
    return std::string(*text);
  }
  // Copied at once, since strerror may reuse its buffer on the next call.
  std::string text = std::strerror(error);
  // Lowers an ASCII capital to match the table's style: "Connection refused" becomes "connection
  // refused". Other first characters stay as they are.
  if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z') text.front() += 'a' - 'A';
  return text;
}

// Goes from the most specific cause to the least: a reason that needs completing, a reason with
// its own row, the errno, then the code. The order matters, because an error may carry several of
// these at once and the first that applies hides the rest.
std::string ReasonText(const RuntimeError& error) {
  const FailureCause& cause = error.Cause();
  // This row stops at "the same file as the", and the role of the file open on the cause's channel
  // completes it, as in "the same file as the log".
  if (cause.reason == FailureReason::SameFileAsOpenFile) {
    return JoinWords(TextOf(Of(cause.reason)).value_or(""),
                     TextOf(FileOpenedOn(cause.channel).role));
  }
  // The copy's own failure: what it is, then the system's words for it.
  if (cause.reason == FailureReason::OldContentsNotKept && cause.system_error != 0) {
    // With ENOSPC this gives "its old contents cannot be kept beside it: no space left on device".
    // With an errno of 0 the test above fails and the plain row is used further down.
    return std::string(TextOf(Of(cause.reason)).value_or("")) + ": " +
           SystemText(cause.system_error);
  }
  // None means that the error has no reason of its own, so it must fall through to the errno and
  // the code.
  if (const std::optional<std::string_view> text = TextOf(Of(cause.reason));
      text && cause.reason != FailureReason::None) {
    return std::string(*text);
  }
  if (cause.system_error != 0) return SystemText(cause.system_error);
  return std::string(TextOf(Of(error.Code())).value_or("runtime error"));
}

// Takes the text without prefix or line end. The line is completed in memory first and handed over
// in one WriteAll call, not piece by piece.
void WriteDiagnostic(std::string line) {
  line.insert(0, std::string(kProgram) + ": ");
  line += '\n';
  static_cast<void>(WriteAll(STDERR_FILENO, line.data(), line.size()));
}

// The file a failure concerns: the one written to for a write or close
// (and the one being opened for a clash with an open file), otherwise the
// file the run is working on.
FileInWork FileConcerned(const FailureCause& cause) {
  // Channel 0 stands for no channel. In a clash the channel belongs to the other file, which
  // ReasonText names, so using it here would put the wrong path at the front of the line.
  if (cause.channel != 0 && cause.reason != FailureReason::SameFileAsOpenFile) {
    return FileOpenedOn(cause.channel);
  }
  return CurrentFileInWork();
}

// A fault in the content of a file being read is told with its line.
bool IsAboutALine(const RuntimeError& error) {
  // An errno tells of a failed operation, not of what a line holds, so a line number would
  // mislead.
  if (error.Cause().system_error != 0) return false;
  switch (error.Code()) {
    case ErrorCode::ArgumentOutOfRange:
    case ErrorCode::Overflow:
    case ErrorCode::TypeMismatch:
    case ErrorCode::OutOfTextStorage:
      return true;
    default:
      return false;
  }
}

}  // namespace

void DiagnoseRuntimeError(const RuntimeError& error) {
  const FileInWork file = FileConcerned(error.Cause());
  std::string line;
  bool looked_up = false;
  if (file.role != FileRole::None) {
    // Without a path the role stands in for it, as in "the report".
    line =
        file.path_as_written.empty() ? JoinWords("the", TextOf(file.role)) : file.path_as_written;
    // A line number recorded with the file takes precedence over the channel's count of lines
    // read. It is known to be above zero before the cast, so its value is kept.
    const std::uint64_t line_number =
        file.line > 0 ? static_cast<std::uint64_t>(file.line) : LinesRead(file.channel);
    // Zero means that no line is known, and then none is shown.
    const bool about_a_line = IsAboutALine(error) && line_number > 0;
    if (about_a_line) line += ":" + std::to_string(line_number);
    line += ": ";
    // The directory helps when a file could not be found or opened; for a fault in a line, the
    // file was evidently found.
    looked_up = !about_a_line;
  }
  line += ReasonText(error);
  // The variable to set, named in full.
  if (error.Cause().reason == FailureReason::DriveNotMapped && !file.path_as_written.empty()) {
    // The table's text ends in "CORVANE_DRIVE_", and the drive letter completes it. Clearing bit
    // 0x20 makes an ASCII letter upper case: 'c' (0x63) becomes 'C' (0x43), and 'C' stays as it
    // is.
    line += static_cast<char>(file.path_as_written.front() & ~0x20);
  }
  if (looked_up) {
    // No directory, no addition: the line then ends with the reason.
    if (const std::optional<std::string> directory = LookupDirectory(file.path_as_written)) {
      line += " (" + JoinWords(TextOf(Message::LookedUpIn), *directory) + ")";
    }
  }
  WriteDiagnostic(std::move(line));
}

void DiagnoseConfigProblem(std::string_view config_path, int line, ConfigProblem problem,
                           std::string_view detail) {
  std::string text(config_path);
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  text += TextOf(Of(problem)).value_or("");
  // Joining an empty detail would leave a space at the end of the line.
  if (!detail.empty()) text = JoinWords(text, detail);
  WriteDiagnostic(std::move(text));
}

void DiagnoseStartupFailure(StartupFailure failure) {
  WriteDiagnostic(
      std::string(TextOf(failure == StartupFailure::OutOfMemory ? Message::StartOutOfMemory
                                                                : Message::StartSetUpFailed)));
}

void DiagnoseInterruption(int signal_number) {
  // The GNU C library returns the name without its "SIG", "TERM" for SIGTERM, and null for a
  // number it has no name for. The null case is told by number, as in "stopped by signal 40".
  const char* name = ::sigabbrev_np(signal_number);
  WriteDiagnostic(JoinWords(
      TextOf(Message::StoppedBySignal),
      name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal_number)));
}

// Gives, for example, "corvane: warning: night.log: 120 lines read, no session found". The caller
// decides when it applies; MainSequence does not warn about a log without lines.
void WarnNoSession(std::string_view log_path, std::uint64_t lines_read) {
  WriteDiagnostic(std::string(TextOf(Message::Warning)) + ": " + std::string(log_path) + ": " +
                  JoinWords(std::to_string(lines_read), TextOf(Message::NoSession)));
}

// The number is that of all sessions found, counted before they reach the extensions' sink, so it
// is not limited to the window.
void WarnNoSessionInWindow(std::string_view log_path, std::uint64_t sessions, DayWindow window) {
  WriteDiagnostic(std::string(TextOf(Message::Warning)) + ": " + std::string(log_path) + ": " +
                  JoinWords(JoinWords(std::to_string(sessions), TextOf(Message::NoneInWindow)),
                            IsoDateText(window.first) + " to " + IsoDateText(window.last)));
}

// --help and DiagnoseUsage both take this one row, so the two summaries stay the same.
std::string_view UsageSummary() { return TextOf(Message::UsageSummary); }

void DiagnoseUsage(UsageProblem problem, std::string_view word) {
  WriteDiagnostic(std::string(word) + ": " + std::string(TextOf(Of(problem)).value_or("")));
  // The rows have no line end of their own, so one is added after each.
  const std::string usage = std::string(TextOf(Message::UsageSummary)) + "\n" +
                            std::string(TextOf(Message::UsageHint)) + "\n";
  // Written directly, because WriteDiagnostic would put the program's name in front of the usage
  // text.
  static_cast<void>(WriteAll(STDERR_FILENO, usage.data(), usage.size()));
}

}  // namespace corvane
