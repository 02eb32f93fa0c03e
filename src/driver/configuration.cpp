#include "driver/configuration.h"

#include <limits>
#include <string>

#include "driver/corvane.h"
#include "driver/error_trap.h"
#include "driver/settings.h"
#include "text/console.h"
#include "text/numbers.h"
#include "text/text.h"
#include "text/text_file.h"

namespace corvane {

Settings ProgramSettings;
std::int16_t ConfigErrorCount = 0;

namespace {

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

void ApplySetting(const SettingLine& setting) {
  Settings& settings = ProgramSettings;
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
  } else {
    ReportConfigError(JoinText("Unrecognised config keyword: ", setting.keyword));
  }
}

void ReadSettingLines(Channel channel) {
  while (!AtEndOfFile(channel)) {
    const std::string line = TrimLeft(TrimRight(ReadLine(channel)));
    if (line.empty() || line.front() == ';') continue;
    ApplySetting(SplitSettingLine(line));
  }
}

}  // namespace

void ReportConfigError(std::string_view message) {
  WriteLine(kConsole, JoinText("! ", message));
  // Saturates: a count that wrapped round would let a broken file pass.
  if (ConfigErrorCount < std::numeric_limits<std::int16_t>::max()) ++ConfigErrorCount;
}

void LoadConfiguration(std::string_view path) {
  ProgramSettings.ZoneMailHour = -1;
  const Channel channel = OpenForReading(path);
  ProgramSettings.MissingText = "n/a";

  ReadSettingLines(channel);
  CloseChannels({channel});

  if (ProgramSettings.LogPath.empty()) {
    ReportConfigError("Binkley log path not defined (CORVANE)");
  }
  if (ProgramSettings.ReportPath.empty()) {
    ReportConfigError("Output message path not defined (MSG)");
  }
}

void ReadConfiguration(std::string_view path) {
  LoadConfiguration(path);
  if (ConfigErrorCount > 0) {
    const std::string count = TrimLeft(NumberText(ConfigErrorCount));
    WriteLine(kConsole, JoinText(kStatusMark, JoinText(count, " config error(s) encountered.")));
    CloseAllFiles();
    EndProgram(ExitStatus::ConfigurationErrors);
  }
}

}  // namespace corvane
