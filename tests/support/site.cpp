#include "support/site.h"

#include <filesystem>
#include <utility>

namespace corvane::testing {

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
  options.working_directory = dir_.Path();
  return RunCorvane(options);
}

}  // namespace corvane::testing
