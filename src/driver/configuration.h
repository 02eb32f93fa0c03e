#pragma once

#include <cstdint>
#include <string_view>

#include "driver/settings.h"

namespace corvane {

// The settings of the run, as ReadConfiguration left them.
const Settings& ProgramSettings();

// Fills ProgramSettings from the configuration file. Returns only when the
// file was read without a configuration error; otherwise it reports every
// error, prints the summary line and ends the program.
void ReadConfiguration(std::string_view path);

// What one reading of a configuration file found.
struct ConfigurationRead {
  Settings settings;
  std::int16_t ConfigErrorCount = 0;
};

// Reads and checks the file, reporting each error on the console as it is
// found, but ends nothing: ReadConfiguration's first step, and what a test
// or a fuzz target calls.
ConfigurationRead ReadSettingsFile(std::string_view path);

}  // namespace corvane
