#include "driver/corvane.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "driver/command_line.h"
#include "driver/configuration.h"
#include "driver/diagnostics.h"
#include "driver/error_trap.h"
#include "driver/file_opening.h"
#include "driver/report_extensions.h"
#include "driver/run_date.h"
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
// What --help shows below the usage summary that a usage error shows too.
constexpr std::string_view kHelp =
    "\n"
    "Reads the Binkley or binkd log that the configuration names and writes\n"
    "its mail sessions, day by day, into the report it names. The\n"
    "configuration is CORVANE.CFG in the working directory unless -C names\n"
    "another file; relative paths in it are relative to the working directory.\n"
    "\n"
    "  -C FILE            read the configuration from FILE\n"
    "  -q, --quiet        show no banner and no status lines; errors still show\n"
    "  -n, --dry-run      open the files for reading and check that the report\n"
    "                     could be written, then stop; nothing is written\n"
    "  --today YYYY-MM-DD take this date as today's\n"
    "  -h, --help         show this text and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Failures are also told on standard error, one line each.\n"
    "\n"
    "Exit status: 0 done, 1 configuration errors, 2 runtime error, 3 fatal stop,\n"
    "64 usage error.\n"
    "See corvane(1).\n";

// The report, and whether a header or footer is the report itself.
struct OpenedReport {
  Channel channel = 0;
  std::string path;
  bool is_copied = false;
};

std::string StatusLine(std::string_view text) { return JoinText(kStatusMark, text); }

// Counts the sessions on their way to the report, for the warning about a
// log that gave none.
class SessionCounter final : public SessionSink {
 public:
  explicit SessionCounter(SessionSink& next) : next_(next) {}
  void SessionEnded(const SessionRecord& record) override {
    ++count_;
    next_.SessionEnded(record);
  }
  void CallNotConnected(const UnconnectedCall& call) override { next_.CallNotConnected(call); }
  std::uint64_t Count() const { return count_; }

 private:
  SessionSink& next_;
  std::uint64_t count_ = 0;
};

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
void CopyIntoReport(std::string_view path, FileRole role, const OpenedReport& report) {
  const Descriptor* old_contents = report.is_copied ? OldContentsOf(report.channel) : nullptr;
  const Channel copy_channel = old_contents != nullptr && NameTheSameFile(path, report.path)
                                   ? OpenSavedCopyForReading(*old_contents, path, role)
                                   : OpenForReading(path, role);
  std::string copy_line;
  while (!AtEndOfFile(copy_channel)) {
    ReadLineInto(copy_channel, copy_line);
    WriteLine(report.channel, copy_line);
  }
  CloseChannels({copy_channel});
}

void RequireReportNotConfiguration(const Settings& settings, std::string_view config_path) {
  AboutToOpen(settings.ReportPathAsWritten, FileRole::Report);
  if (NameTheSameFile(settings.ReportPathAsWritten, config_path)) {
    throw RuntimeError(ErrorCode::FileAlreadyOpen,
                       {.reason = FailureReason::SameFileAsConfiguration});
  }
}

// The report may be neither the log (the channel table refuses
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
  guard.inputs.push_back({std::string(config_path), FailureReason::SameFileAsConfiguration});
  guard.saves_old_contents = report.is_copied;
  report.channel = OpenForWriting(report.path, FileRole::Report, guard);
  return report;
}

// The scan, and the lines it read. Apart from the main sequence and with
// all it calls inlined, so that the line loop keeps the kind's test and
// treatment in itself however large the main sequence grows: left to the
// inliner, a per-line call cost a tenth more instructions.
[[gnu::noinline, gnu::flatten]] std::uint64_t ScanCounting(Channel log, SessionSink& sink) {
  ReadingFrom(log);
  ScanLog(log, sink);
  return LinesRead(log);
}

// A dry run, once the log is open: the report and the CSV are checked as
// their opens would find them, the header and footer opened for reading in
// the run's order. Nothing is created, cut or written.
[[noreturn]] void CheckTheRun(const Settings& settings, std::string_view config_path) {
  RequireReportNotConfiguration(settings, config_path);
  CheckForWriting(settings.ReportPathAsWritten, FileRole::Report);
  ReportExtensions::CheckCsv(settings, config_path);
  const auto check_reading = [&](const std::string& path, FileRole role) {
    // One that is the report would be read from the copy saved at its open.
    if (path.empty() || NameTheSameFile(path, settings.ReportPathAsWritten)) return;
    CloseChannels({OpenForReading(path, role)});
  };
  check_reading(settings.HeaderPathAsWritten, FileRole::Header);
  check_reading(settings.FooterPathAsWritten, FileRole::Footer);
  WriteLine(kConsole, StatusLine(JoinText(kProgramName, " dry run complete, nothing written.")));
  EndProgram(ExitStatus::Normal);
}

[[noreturn]] void MainSequence(const CommandOptions& options) {
  ArmErrorTrap();
  if (options.quiet) QuietConsole();
  ShowCursor();
  if (!options.quiet) WriteBanner();

  const ConfigChoice config = ConfigPathFrom(ArgumentText(options.words));
  if (config.named_on_command_line) {
    WriteLine(kConsole, StatusLine(JoinText("Using config file ", config.path)));
  }
  ReadConfiguration(config.path_as_written);
  const Settings& settings = ProgramSettings();

  // The log opens before the report, so a missing log leaves an existing
  // report untouched.
  const Channel log_channel =
      OpenForReading(settings.LogPathAsWritten, FileRole::Log, InputFormat::Recognise);
  if (options.dry_run) CheckTheRun(settings, config.path_as_written);
  const OpenedReport opened_report = OpenReport(settings, config.path_as_written);
  const Channel report_channel = opened_report.channel;
  ReportExtensions extensions(settings, config.path_as_written, RunDateOf(options.today));

  if (!settings.HeaderPath.empty()) {
    WriteLine(kConsole, StatusLine(JoinText("Incorporating header ", settings.HeaderPath)));
    CopyIntoReport(settings.HeaderPathAsWritten, FileRole::Header, opened_report);
  }

  DailyReport report(report_channel, settings.MissingText);
  SessionCounter counter(extensions.SinkFor(report_channel, report));
  const std::uint64_t lines_read = ScanCounting(log_channel, counter);
  CloseChannels({log_channel});
  if (lines_read > 0 && counter.Count() == 0) {
    WarnNoSession(settings.LogPathAsWritten, lines_read);
  } else if (const std::optional<DayWindow> window = extensions.EmptyWindow()) {
    WarnNoSessionInWindow(settings.LogPathAsWritten, counter.Count(), *window);
  }
  extensions.FinishScan();

  if (!settings.FooterPath.empty()) {
    WriteLine(kConsole, StatusLine(JoinText("Incorporating footer ", settings.FooterPath)));
    CopyIntoReport(settings.FooterPathAsWritten, FileRole::Footer, opened_report);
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
                               : std::string(UsageSummary()) + "\n" + std::string(kHelp);
  static_cast<void>(WriteAll(STDOUT_FILENO, text.data(), text.size()));
  std::exit(static_cast<int>(ExitStatus::Normal));
}

}  // namespace

void RunCorvane(int argument_count, const char* const* arguments) {
  const CommandOptions options = CommandOptionsFrom(argument_count, arguments);
  if (options.info != InfoRequest::None) ShowInfo(options.info);
  if (options.usage_failure) {
    DiagnoseUsage(options.usage_failure->problem, options.usage_failure->word);
    std::exit(static_cast<int>(ExitStatus::UsageError));
  }
  StartProgram();
  try {
    MainSequence(options);
  } catch (const RuntimeError& error) {
    ErrorTrap(error);
  } catch (const std::bad_alloc&) {
    ErrorTrap(RuntimeError(ErrorCode::OutOfTextStorage));
  }
}

}  // namespace corvane
