#include "driver/configuration.h"

#include <limits>
#include <string>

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
};

// Only a blank ends the keyword; a tab is part of it.
SettingLine SplitSettingLine(const std::string& line) {
  const int blank = FindText(line, " ");
  if (blank == 0) return {UpperText(line), std::string()};
  return {UpperText(LeftText(line, blank - 1)), TrimLeft(MidText(line, blank, kMaxTextLength))};
}

// Writes "! " and the message as a console line and counts it.
void ReportConfigError(ConfigurationRead& read, std::string_view message) {
  WriteLine(kConsole, JoinText("! ", message));
  // Saturates: a count that wrapped round would let a broken file pass.
  if (read.ConfigErrorCount < std::numeric_limits<std::int16_t>::max()) ++read.ConfigErrorCount;
}

// "ON" turns the totals on; "OFF" or nothing keeps them off.
void ApplyTotalsSetting(ConfigurationRead& read, const std::string& value) {
  const std::string upper = UpperText(value);
  if (upper == "ON") {
    read.settings.Totals = TotalsSetting::On;
  } else if (upper == "OFF" || upper.empty()) {
    read.settings.Totals = TotalsSetting::Off;
  } else {
    ReportConfigError(read, JoinText("Unrecognised TOTALS value: ", value));
  }
}

void ApplySetting(ConfigurationRead& read, const SettingLine& setting) {
  Settings& settings = read.settings;
  if (setting.keyword == "CORVANE") {
    settings.LogPath = UpperText(setting.value);
  } else if (setting.keyword == "HEADER") {
    settings.HeaderPath = UpperText(setting.value);
  } else if (setting.keyword == "FOOTER") {
    settings.FooterPath = UpperText(setting.value);
  } else if (setting.keyword == "ZMH") {
    settings.ZoneMailHour = ToInt16(TextToNumber(setting.value));
  } else if (setting.keyword == "MSG") {
    settings.ReportPath = UpperText(setting.value);
    settings.ReportPathAsWritten = setting.value;
  } else if (setting.keyword == "N/A") {
    settings.MissingText = setting.value;
  } else if (setting.keyword == "TOTALS") {
    ApplyTotalsSetting(read, setting.value);
  } else if (setting.keyword == "CSV") {
    settings.CsvPath = UpperText(setting.value);
    settings.CsvPathAsWritten = setting.value;
  } else {
    ReportConfigError(read, JoinText("Unrecognised config keyword: ", setting.keyword));
  }
}

void ReadSettingLines(ConfigurationRead& read, Channel channel) {
  while (!AtEndOfFile(channel)) {
    const std::string line = TrimLeft(TrimRight(ReadLine(channel)));
    if (line.empty() || line.front() == ';') continue;
    ApplySetting(read, SplitSettingLine(line));
  }
}

}  // namespace

const Settings& ProgramSettings() { return program_settings; }

ConfigurationRead ReadSettingsFile(std::string_view path) {
  ConfigurationRead read;
  read.settings.ZoneMailHour = -1;
  const Channel channel = OpenForReading(path);
  read.settings.MissingText = "n/a";

  ReadSettingLines(read, channel);
  CloseChannels({channel});

  if (read.settings.LogPath.empty()) {
    ReportConfigError(read, "Binkley log path not defined (CORVANE)");
  }
  if (read.settings.ReportPath.empty()) {
    ReportConfigError(read, "Output message path not defined (MSG)");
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
