#include "driver/corvane.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>

#include "driver/configuration.h"
#include "driver/error_trap.h"
#include "driver/file_opening.h"
#include "driver/report_extensions.h"
#include "io/console.h"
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
constexpr std::string_view kDefaultConfigPath = "CORVANE.CFG";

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

[[noreturn]] void MainSequence(int argument_count, const char* const* arguments) {
  ArmErrorTrap();
  ShowCursor();
  WriteBanner();

  const ConfigChoice config = ConfigPathFrom(CommandTextFrom(argument_count, arguments));
  if (config.named_on_command_line) {
    WriteLine(kConsole, StatusLine(JoinText("Using config file ", config.path)));
  }
  ReadConfiguration(config.path);
  const Settings& settings = ProgramSettings();

  // The log opens before the report, so a missing log leaves an existing
  // report untouched.
  const Channel log_channel = OpenForReading(settings.LogPath, InputFormat::Recognise);
  const Channel report_channel = OpenForWriting(settings.ReportPath, settings.ReportPathAsWritten);
  ReportExtensions extensions(settings, config.path);

  if (!settings.HeaderPath.empty()) {
    WriteLine(kConsole, StatusLine(JoinText("Incorporating header ", settings.HeaderPath)));
    CopyIntoReport(settings.HeaderPath, report_channel);
  }

  DailyReport report(report_channel, settings.MissingText);
  ScanLog(log_channel, extensions.SinkFor(report_channel, report));
  CloseChannels({log_channel});
  extensions.FinishScan();

  if (!settings.FooterPath.empty()) {
    WriteLine(kConsole, StatusLine(JoinText("Incorporating footer ", settings.FooterPath)));
    CopyIntoReport(settings.FooterPath, report_channel);
  }
  CloseChannels({report_channel});

  WriteLine(kConsole, StatusLine(JoinText("Output written to ", settings.ReportPath)));
  extensions.ShowWrittenFiles();
  WriteLine(kConsole, StatusLine(JoinText(kProgramName, " complete.")));
  EndProgram(ExitStatus::Normal);
}

}  // namespace

void CopyIntoReport(std::string_view path, Channel report) {
  const Channel copy_channel = OpenForReading(path);
  std::string copy_line;
  while (!AtEndOfFile(copy_channel)) {
    ReadLineInto(copy_channel, copy_line);
    WriteLine(report, copy_line);
  }
  CloseChannels({copy_channel});
}

std::string CommandTextFrom(int argument_count, const char* const* arguments) {
  std::string command_text;
  for (int index = 1; index < argument_count; ++index) {
    if (index > 1) command_text += ' ';
    command_text += arguments[index];
  }
  command_text = command_text.substr(0, command_text.find('\r'));
  return TrimLeft(TrimRight(UpperText(command_text)));
}

ConfigChoice ConfigPathFrom(std::string_view command_text) {
  const int option_at = FindText(command_text, "-C");
  if (option_at == 0) return {std::string(kDefaultConfigPath), false};

  std::string rest = TrimLeft(TrimRight(MidText(command_text, option_at + 2, kMaxTextLength)));
  const int blank = FindText(rest, " ");
  if (blank != 0) rest = LeftText(rest, blank - 1);
  return {rest, true};
}

void RunCorvane(int argument_count, const char* const* arguments) {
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
