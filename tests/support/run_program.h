#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::testing {

// How to start the real corvane executable for an end-to-end test.
struct RunOptions {
  std::vector<std::string> arguments;
  std::string working_directory;
  std::vector<std::pair<std::string, std::string>> environment;  // added to ours
  std::string standard_input;
  // Standard output goes to this file instead of being captured.
  std::optional<std::string> standard_output_path;
  // Standard output is a pipe whose reader has gone away.
  bool standard_output_closed_pipe = false;
  std::optional<unsigned long> file_size_limit;   // RLIMIT_FSIZE, SIGXFSZ ignored
  std::optional<unsigned long> open_files_limit;  // RLIMIT_NOFILE
};

struct RunResult {
  int exit_status = -1;  // -1 when the process did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  std::string standard_output;
  std::string standard_error;
  // The child's peak resident set size in KiB. It includes the pages of
  // this process that the child shared until its exec, so keep big buffers
  // freed before a run that measures it.
  long peak_rss_kib = 0;
};

RunResult RunCorvane(const RunOptions& options);

// The console lines the program prints before its own lines: an empty line,
// the banner and an empty line.
std::string BannerLines();

}  // namespace corvane::testing
