#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// "TOTALS ON" adds a totals row to every day and an all-days block.
enum class TotalsSetting { Off, On };

// What the configuration file gives the run. The four paths are upper case,
// for showing; each has its form as written beside it, which is what files
// are looked up and created by. The missing text is kept exactly as written.
struct Settings {
  std::string LogPath;
  std::string ReportPath;
  std::string HeaderPath;
  std::string FooterPath;
  std::string LogPathAsWritten;
  std::string ReportPathAsWritten;
  std::string HeaderPathAsWritten;
  std::string FooterPathAsWritten;
  std::string MissingText = "n/a";
  std::int16_t ZoneMailHour = 0;
  // Extensions beyond the report: totals, and a CSV of the sessions (empty
  // path: none), created like the report under the name as written.
  TotalsSetting Totals = TotalsSetting::Off;
  std::string CsvPath;
  std::string CsvPathAsWritten;
  // "DAYS n": only the sessions of the n days before the run's date; 0 is
  // the whole log.
  int Days = 0;
};

}  // namespace corvane
