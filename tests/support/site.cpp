/*
 * Keeps a test's files in a temporary directory and runs the program from there, so relative names
 * in a configuration resolve to them. Run wraps its arguments in options for RunWith, which hands
 * over to RunCorvane. The free functions prepare a site and must be called before the run.
 */
#include "support/site.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

namespace corvane::testing {

// For a plain name the parent is the site's own directory, which already exists, so nothing is
// created.
void Site::Write(std::string_view name, std::string_view bytes) const {
  std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
  WriteBytes(Path(name), bytes);
}

bool Site::Exists(std::string_view name) const { return std::filesystem::exists(Path(name)); }

RunResult Site::Run(std::vector<std::string> arguments) const {
  RunOptions options;
  options.arguments = std::move(arguments);
  return RunWith(std::move(options));
}

RunResult Site::RunWith(RunOptions options) const {
  // Replaces any working directory the caller put in the options.
  options.working_directory = dir_.Path();
  return RunCorvane(options);
}

void RunAsUserOfNoRightsWhenRoot(const Site& site, RunOptions& options) {
  if (::geteuid() != 0) return;
  // copy_file throws when the target exists, so call this at most once per site.
  std::filesystem::copy_file(CORVANE_EXECUTABLE, site.Path("corvane"));
  std::filesystem::permissions(site.Path("corvane"), std::filesystem::perms(0755));
  std::filesystem::permissions(site.Directory(), std::filesystem::perms(0711));
  options.program = site.Path("corvane");
  options.user = 65534;
}

std::string Example(std::string_view name) {
  return ReadBytes(CORVANE_SOURCE_DIR "/examples/" + std::string(name));
}

// The extra lines follow the fixed ones directly and must bring their own line ends.
void SetUpExampleSite(const Site& site, std::string_view log, std::string_view extra_lines) {
  site.Write("binkley.log", log);
  site.Write("header.txt", Example("header.txt"));
  site.Write("footer.txt", Example("footer.txt"));
  site.Write("CORVANE.CFG",
             "CORVANE binkley.log\r\nMSG report.txt\r\nHEADER header.txt\r\nFOOTER footer.txt\r\n" +
                 std::string(extra_lines));
}

}  // namespace corvane::testing
