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
#include "driver/run_date.h"
#include "io/console.h"
#include "io/descriptor.h"
#include "io/interruption.h"
#include "io/opening.h"
#include "io/saved_copy.h"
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

// The report's old contents, kept aside when a header or footer is the
// report itself.
struct SavedReport {
  std::string path;
  std::optional<Descriptor> copy;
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
void CopyIntoReport(std::string_view path, Channel report, const SavedReport& saved_report) {
  const Channel copy_channel = saved_report.copy && NameTheSameFile(path, saved_report.path)
                                   ? OpenSavedCopyForReading(*saved_report.copy, path)
                                   : OpenForReading(path);
  std::string copy_line;
  while (!AtEndOfFile(copy_channel)) {
    ReadLineInto(copy_channel, copy_line);
    WriteLine(report, copy_line);
  }
  CloseChannels({copy_channel});
}

// Step 9: the report may be neither the log (the channel table refuses
// that) nor the configuration this run read, and a header or footer that
// is the report gets its old contents saved before anything is written.
Channel OpenReport(const Settings& settings, std::string_view config_path,
                   SavedReport& saved_report) {
  if (NameTheSameFile(settings.ReportPathAsWritten, config_path)) {
    throw RuntimeError(ErrorCode::FileAlreadyOpen);
  }
  const Channel report = OpenForWriting(settings.ReportPathAsWritten);
  const bool report_is_copied =
      (!settings.HeaderPath.empty() &&
       NameTheSameFile(settings.HeaderPathAsWritten, settings.ReportPathAsWritten)) ||
      (!settings.FooterPath.empty() &&
       NameTheSameFile(settings.FooterPathAsWritten, settings.ReportPathAsWritten));
  if (report_is_copied) {
    saved_report.path = settings.ReportPathAsWritten;
    saved_report.copy = SaveCopyOf(settings.ReportPathAsWritten);
  }
  return report;
}

[[noreturn]] void MainSequence(int argument_count, const char* const* arguments, DayDate run_date) {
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
  SavedReport saved_report;
  const Channel report_channel = OpenReport(settings, config.path_as_written, saved_report);
  ReportExtensions extensions(settings, config.path_as_written, run_date);

  if (!settings.HeaderPath.empty()) {
    WriteLine(kConsole, StatusLine(JoinText("Incorporating header ", settings.HeaderPath)));
    CopyIntoReport(settings.HeaderPathAsWritten, report_channel, saved_report);
  }

  DailyReport report(report_channel, settings.MissingText);
  ScanLog(log_channel, extensions.SinkFor(report_channel, report));
  CloseChannels({log_channel});
  extensions.FinishScan();

  if (!settings.FooterPath.empty()) {
    WriteLine(kConsole, StatusLine(JoinText("Incorporating footer ", settings.FooterPath)));
    CopyIntoReport(settings.FooterPathAsWritten, report_channel, saved_report);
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

[[noreturn]] void RefuseTodayOption() {
  constexpr std::string_view kMessage = "corvane: --today needs a date as YYYY-MM-DD\n";
  static_cast<void>(WriteAll(STDERR_FILENO, kMessage.data(), kMessage.size()));
  std::exit(static_cast<int>(ExitStatus::UsageError));
}

}  // namespace

void RunCorvane(int argument_count, const char* const* arguments) {
  const DatedArguments dated = TakeTodayOption(argument_count, arguments);
  const int count = static_cast<int>(dated.arguments.size());
  if (const InfoRequest request = InfoRequestFrom(count, dated.arguments.data());
      request != InfoRequest::None) {
    ShowInfo(request);
  }
  const std::optional<DayDate> run_date = RunDateOf(dated);
  if (!run_date) RefuseTodayOption();
  StartProgram();
  try {
    MainSequence(count, dated.arguments.data(), *run_date);
  } catch (const RuntimeError& error) {
    ErrorTrap(error);
  } catch (const std::bad_alloc&) {
    ErrorTrap(RuntimeError(ErrorCode::OutOfTextStorage));
  }
}

}  // namespace corvane
