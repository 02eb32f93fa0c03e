#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace corvane::testing {

// A working directory holding a sysop's files, where the real corvane runs.
class Site {
 public:
  const std::string& Directory() const { return dir_.Path(); }
  std::string Path(std::string_view name) const { return dir_.File(name); }
  // Creates the directories on the way.
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const { return ReadBytes(Path(name)); }
  bool Exists(std::string_view name) const;

  RunResult Run(std::vector<std::string> arguments = {}) const;
  // Runs with these options in the site's directory.
  RunResult RunWith(RunOptions options) const;

 private:
  TempDir dir_;
};

// Root may write anywhere, so a test of a right the sysop lacks runs as a
// user of no rights (uid 65534) when the tests run as root: with a copy of
// the program inside the site, which that user can reach from any clone,
// and the site's directory opened to it for passing through. Does nothing
// for any other user.
void RunAsUserOfNoRightsWhenRoot(const Site& site, RunOptions& options);

// The bundled example's file of this name.
std::string Example(std::string_view name);

// This log, the example's header and footer, and a configuration reading
// them into report.txt with these lines added.
void SetUpExampleSite(const Site& site, std::string_view log, std::string_view extra_lines);

}  // namespace corvane::testing
