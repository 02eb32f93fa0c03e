#pragma once

#include <string_view>

namespace corvane {

// Fills ProgramSettings from the configuration file. Returns only when the
// file was read without a configuration error; otherwise it reports every
// error, prints the summary line and ends the program.
void ReadConfiguration(std::string_view path);

// The reading and checking part of ReadConfiguration: fills
// ProgramSettings and reports each error, but leaves ending the run to the
// caller.
void LoadConfiguration(std::string_view path);

// Writes "! " and the message as a console line and counts it.
void ReportConfigError(std::string_view message);

}  // namespace corvane
