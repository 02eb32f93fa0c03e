#pragma once

#include <cstdint>
#include <string>

namespace corvane {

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
};

}  // namespace corvane
