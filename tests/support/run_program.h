#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::testing {

// How to start the real corvane executable for an end-to-end test.
struct RunOptions {
  // The executable; the build's own corvane when empty.
  std::string program;
  std::vector<std::string> arguments;
  std::string working_directory;
  std::vector<std::pair<std::string, std::string>> environment;  // added to ours
  std::string standard_input;
  // Standard output goes to this file instead of being captured, cut to
  // length 0 first (">") or appended to (">>").
  std::optional<std::string> standard_output_path;
  bool standard_output_appends = false;
  // Standard input is a pipe in non-blocking mode, fed with standard_input
  // in two halves some time apart, instead of a file.
  bool standard_input_nonblocking_pipe = false;
  // Standard output is a pipe whose reader has gone away.
  bool standard_output_closed_pipe = false;
  std::optional<unsigned long> file_size_limit;  // RLIMIT_FSIZE
  // Runs as this user and group (a test run as root drops its rights).
  std::optional<uid_t> user;
  std::optional<unsigned long> open_files_limit;  // RLIMIT_NOFILE
  // Called with the child's pid once it runs, before its output is read;
  // for sending it a signal.
  std::function<void(pid_t)> while_running;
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
