#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// What the configuration file gives the run. The four paths are upper case;
// the missing text is kept exactly as written.
struct Settings {
  std::string LogPath;
  std::string ReportPath;
  std::string HeaderPath;
  std::string FooterPath;
  std::string MissingText = "n/a";
  std::int16_t ZoneMailHour = 0;
};

// Program-wide for the whole run, filled once by ReadConfiguration.
extern Settings ProgramSettings;
extern std::int16_t ConfigErrorCount;

}  // namespace corvane
