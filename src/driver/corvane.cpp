#include "driver/corvane.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "driver/command_line.h"
#include "driver/configuration.h"
#include "driver/error_trap.h"
#include "driver/file_opening.h"
#include "driver/report_extensions.h"
#include "io/console.h"
#include "io/descriptor.h"
#include "io/interruption.h"
#include "io/opening.h"
#include "stats/daily_report.h"
#include "stats/log_scan.h"
#include "text/runtime_error.h"
#include "text/text.h"

namespace corvane {

namespace {

constexpr std::string_view kProgramName = "Corvane";
constexpr std::string_view kVersion = "v0.04";
constexpr std::string_view kMakersNotice =
    " - Binkley session report, (c) 2026 the Corvane developers";
constexpr std::string_view kUsage =
    "Usage: corvane [-C config-file]\n"
    "\n"
    "Reads the Binkley log that the configuration names and writes its mail\n"
    "sessions, day by day, into the report it names. The configuration is\n"
    "CORVANE.CFG in the working directory unless -C names another file;\n"
    "relative paths in it are relative to the working directory.\n"
    "\n"
    "  -C FILE     read the configuration from FILE\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 configuration errors, 2 runtime error, 3 fatal stop.\n"
    "See corvane(1).\n";

// The report, and whether a header or footer is the report itself.
struct OpenedReport {
  Channel channel = 0;
  std::string path;
  bool is_copied = false;
};

std::string StatusLine(std::string_view text) { return JoinText(kStatusMark, text); }

// A closed standard descriptor would be handed to the first file opened,
// and console lines would land in the report.
bool OpenStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1) continue;
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened != descriptor) return false;
  }
  return true;
}

void StartProgram() {
  try {
    if (!OpenStandardDescriptors()) FatalStartupExit(StartupFailure::InitialisationFailed);
    SetUpSignals();
    StartConsole();
  } catch (const std::bad_alloc&) {
    FatalStartupExit(StartupFailure::OutOfMemory);
  }
}

void WriteBanner() {
  WriteLine(kConsole, "");
  WriteLine(kConsole, JoinText(JoinText(JoinText(kProgramName, " "), kVersion), kMakersNotice));
  WriteLine(kConsole, "");
}

// Copies every line of the file, unchanged, into the report. A file that
// is the report itself is read from the copy saved when the report opened.
void CopyIntoReport(std::string_view path, const OpenedReport& report) {
  const Descriptor* old_contents = report.is_copied ? OldContentsOf(report.channel) : nullptr;
  const Channel copy_channel = old_contents != nullptr && NameTheSameFile(path, report.path)
                                   ? OpenSavedCopyForReading(*old_contents, path)
                                   : OpenForReading(path);
  std::string copy_line;
  while (!AtEndOfFile(copy_channel)) {
    ReadLineInto(copy_channel, copy_line);
    WriteLine(report.channel, copy_line);
  }
  CloseChannels({copy_channel});
}

// Step 9: the report may be neither the log (the channel table refuses
// that) nor the configuration this run read, and a header or footer that
// is the report gets its old contents saved before anything is written.
OpenedReport OpenReport(const Settings& settings, std::string_view config_path) {
  OpenedReport report;
  report.path = settings.ReportPathAsWritten;
  report.is_copied =
      (!settings.HeaderPath.empty() &&
       NameTheSameFile(settings.HeaderPathAsWritten, report.path)) ||
      (!settings.FooterPath.empty() && NameTheSameFile(settings.FooterPathAsWritten, report.path));
  WritingGuard guard;
  guard.inputs.emplace_back(config_path);
  guard.saves_old_contents = report.is_copied;
  report.channel = OpenForWriting(report.path, guard);
  return report;
}

[[noreturn]] void MainSequence(int argument_count, const char* const* arguments) {
  ArmErrorTrap();
  ShowCursor();
  WriteBanner();

  const ConfigChoice config = ConfigPathFrom(ArgumentText(argument_count, arguments));
  if (config.named_on_command_line) {
    WriteLine(kConsole, StatusLine(JoinText("Using config file ", config.path)));
  }
  ReadConfiguration(config.path_as_written);
  const Settings& settings = ProgramSettings();

  // The log opens before the report, so a missing log leaves an existing
  // report untouched.
  const Channel log_channel = OpenForReading(settings.LogPathAsWritten, InputFormat::Recognise);
  const OpenedReport opened_report = OpenReport(settings, config.path_as_written);
  const Channel report_channel = opened_report.channel;
  ReportExtensions extensions(settings, config.path_as_written);

  if (!settings.HeaderPath.empty()) {
    WriteLine(kConsole, StatusLine(JoinText("Incorporating header ", settings.HeaderPath)));
    CopyIntoReport(settings.HeaderPathAsWritten, opened_report);
  }

  DailyReport report(report_channel, settings.MissingText);
  ScanLog(log_channel, extensions.SinkFor(report_channel, report));
  CloseChannels({log_channel});
  extensions.FinishScan();

  if (!settings.FooterPath.empty()) {
    WriteLine(kConsole, StatusLine(JoinText("Incorporating footer ", settings.FooterPath)));
    CopyIntoReport(settings.FooterPathAsWritten, opened_report);
  }
  CloseChannels({report_channel});

  WriteLine(kConsole, StatusLine(JoinText("Output written to ", settings.ReportPath)));
  extensions.ShowWrittenFiles();
  WriteLine(kConsole, StatusLine(JoinText(kProgramName, " complete.")));
  EndProgram(ExitStatus::Normal);
}

[[noreturn]] void ShowInfo(InfoRequest request) {
  const std::string text = request == InfoRequest::Version
                               ? JoinText(JoinText(kProgramName, " "), kVersion) + "\n"
                               : std::string(kUsage);
  static_cast<void>(WriteAll(STDOUT_FILENO, text.data(), text.size()));
  std::exit(static_cast<int>(ExitStatus::Normal));
}

}  // namespace

void RunCorvane(int argument_count, const char* const* arguments) {
  if (const InfoRequest request = InfoRequestFrom(argument_count, arguments);
      request != InfoRequest::None) {
    ShowInfo(request);
  }
  StartProgram();
  try {
    MainSequence(argument_count, arguments);
  } catch (const RuntimeError& error) {
    ErrorTrap(error);
  } catch (const std::bad_alloc&) {
    ErrorTrap(RuntimeError(ErrorCode::OutOfTextStorage));
  }
}

}  // namespace corvane
