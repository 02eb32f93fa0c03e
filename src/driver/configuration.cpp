#include "driver/configuration.h"

#include <algorithm>
#include <limits>
#include <string>

#include "driver/diagnostics.h"
#include "driver/error_trap.h"
#include "driver/file_opening.h"
#include "io/console.h"
#include "io/text_file.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

Settings program_settings;

struct SettingLine {
  std::string keyword;
  std::string value;
  std::string keyword_as_written;
};

// One reading under way: what it found, and where it is, for the
// diagnostics.
struct Reading {
  ConfigurationRead& read;
  std::string_view path;
  int line = 0;
};

// Only a blank ends the keyword; a tab is part of it.
SettingLine SplitSettingLine(const std::string& line) {
  const int blank = FindText(line, " ");
  if (blank == 0) return {UpperText(line), std::string(), line};
  const std::string keyword = LeftText(line, blank - 1);
  return {UpperText(keyword), TrimLeft(MidText(line, blank, kMaxTextLength)), keyword};
}

// Writes "! " and the message as a console line, the problem to standard
// error, and counts it.
void ReportConfigError(Reading& reading, std::string_view message, ConfigProblem problem,
                       std::string_view detail = {}) {
  ConfigurationRead& read = reading.read;
  WriteLine(kConsole, JoinText("! ", message));
  DiagnoseConfigProblem(reading.path, reading.line, problem, detail);
  // Saturates: a count that wrapped round would let a broken file pass.
  if (read.ConfigErrorCount < std::numeric_limits<std::int16_t>::max()) ++read.ConfigErrorCount;
}

// "ON" turns the totals on; "OFF" or nothing keeps them off.
void ApplyTotalsSetting(Reading& reading, const std::string& value) {
  Settings& settings = reading.read.settings;
  const std::string upper = UpperText(value);
  if (upper == "ON") {
    settings.Totals = TotalsSetting::On;
  } else if (upper == "OFF" || upper.empty()) {
    settings.Totals = TotalsSetting::Off;
  } else {
    ReportConfigError(reading, JoinText("Unrecognised TOTALS value: ", value),
                      ConfigProblem::UnrecognisedTotalsValue, value);
  }
}

// A whole number of days from 0 to 366; nothing means 0, the whole log.
void ApplyDaysSetting(Reading& reading, const std::string& value) {
  constexpr int kMaxDays = 366;
  int days = 0;
  bool valid = true;
  for (const char byte : value) {
    valid = valid && IsDigit(byte);
    // Held past the limit, so that no count of digits overflows.
    if (valid) days = std::min(days * 10 + (byte - '0'), kMaxDays + 1);
  }
  if (valid && days <= kMaxDays) {
    reading.read.settings.Days = days;
  } else {
    ReportConfigError(reading,
                      JoinText("Invalid DAYS value (a whole number from 0 to 366): ", value),
                      ConfigProblem::BadDaysValue, value);
  }
}

void ApplySetting(Reading& reading, const SettingLine& setting) {
  Settings& settings = reading.read.settings;
  if (setting.keyword == "CORVANE") {
    settings.LogPath = UpperText(setting.value);
    settings.LogPathAsWritten = setting.value;
  } else if (setting.keyword == "HEADER") {
    settings.HeaderPath = UpperText(setting.value);
    settings.HeaderPathAsWritten = setting.value;
  } else if (setting.keyword == "FOOTER") {
    settings.FooterPath = UpperText(setting.value);
    settings.FooterPathAsWritten = setting.value;
  } else if (setting.keyword == "ZMH") {
    settings.ZoneMailHour = ToInt16(TextToNumber(setting.value));
  } else if (setting.keyword == "MSG") {
    settings.ReportPath = UpperText(setting.value);
    settings.ReportPathAsWritten = setting.value;
  } else if (setting.keyword == "N/A") {
    settings.MissingText = setting.value;
  } else if (setting.keyword == "TOTALS") {
    ApplyTotalsSetting(reading, setting.value);
  } else if (setting.keyword == "DAYS") {
    ApplyDaysSetting(reading, setting.value);
  } else if (setting.keyword == "CSV") {
    settings.CsvPath = UpperText(setting.value);
    settings.CsvPathAsWritten = setting.value;
  } else {
    ReportConfigError(reading, JoinText("Unrecognised config keyword: ", setting.keyword),
                      ConfigProblem::UnrecognisedKeyword, setting.keyword_as_written);
  }
}

void TreatLine(Reading& reading, std::string_view text) {
  NoteLineInWork(++reading.line);
  const std::string line = TrimLeft(TrimRight(text));
  if (line.empty() || line.front() == ';') return;
  ApplySetting(reading, SplitSettingLine(line));
}

// A configuration is typed in any editor, so a lone LF ends one of its lines
// too, and a UTF-8 byte-order mark at its start is not part of the first
// line. A line that the file's line rules deliver is cut at every CR and LF
// left in it; the pieces this makes between a LF and a CR are empty lines,
// which count for nothing (a LF CR pair counts as two line ends).
void ReadSettingLines(Reading& reading, Channel channel) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  bool first_line = true;
  while (!AtEndOfFile(channel)) {
    const std::string text = ReadLine(channel);
    std::string_view rest = text;
    if (first_line && rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    first_line = false;
    for (std::size_t end = rest.find_first_of("\r\n"); end != std::string_view::npos;
         end = rest.find_first_of("\r\n")) {
      TreatLine(reading, rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    TreatLine(reading, rest);
  }
}

}  // namespace

const Settings& ProgramSettings() { return program_settings; }

ConfigurationRead ReadSettingsFile(std::string_view path) {
  ConfigurationRead read;
  read.settings.ZoneMailHour = -1;
  const Channel channel = OpenForReading(path, FileRole::Configuration);
  read.settings.MissingText = "n/a";

  Reading reading{read, path};
  ReadSettingLines(reading, channel);
  CloseChannels({channel});

  reading.line = 0;
  if (read.settings.LogPath.empty()) {
    ReportConfigError(reading, "Binkley log path not defined (CORVANE)",
                      ConfigProblem::LogPathMissing);
  }
  if (read.settings.ReportPath.empty()) {
    ReportConfigError(reading, "Output message path not defined (MSG)",
                      ConfigProblem::ReportPathMissing);
  }
  return read;
}

void ReadConfiguration(std::string_view path) {
  const ConfigurationRead read = ReadSettingsFile(path);
  if (read.ConfigErrorCount > 0) {
    const std::string count = TrimLeft(NumberText(read.ConfigErrorCount));
    WriteLine(kConsole, JoinText(kStatusMark, JoinText(count, " config error(s) encountered.")));
    CloseAllFiles();
    EndProgram(ExitStatus::ConfigurationErrors);
  }
  program_settings = read.settings;
}

}  // namespace corvane
