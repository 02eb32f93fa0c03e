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
  // The report is created under the name as the sysop wrote it; the upper
  // case form is only shown and compared.
  std::string ReportPathAsWritten;
  std::string MissingText = "n/a";
  std::int16_t ZoneMailHour = 0;
};

}  // namespace corvane
