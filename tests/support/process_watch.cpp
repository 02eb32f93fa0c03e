#include "support/process_watch.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace corvane::testing {

namespace {

constexpr auto kBound = std::chrono::seconds(60);

bool WaitFor(const std::function<bool()>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string ProcessDirectory(pid_t process) { return "/proc/" + std::to_string(process); }

// The position of the process's descriptor of the file, or -1.
long long PositionIn(pid_t process, const std::filesystem::path& file) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(ProcessDirectory(process) + "/fd", error)) {
    std::error_code link_error;
    if (std::filesystem::read_symlink(entry.path(), link_error) != file) continue;
    std::ifstream info(ProcessDirectory(process) + "/fdinfo/" + entry.path().filename().string());
    std::string field;
    long long position = -1;
    while (info >> field) {
      if (field == "pos:" && info >> position) return position;
    }
  }
  return -1;
}

}  // namespace

bool WaitForWaitChannel(pid_t process, std::string_view channel) {
  return WaitFor([&] {
    std::ifstream wchan(ProcessDirectory(process) + "/wchan");
    std::string now;
    std::getline(wchan, now);
    return now == channel;
  });
}

bool WaitUntilReadTo(pid_t process, const std::string& path, long long offset) {
  const std::filesystem::path file = std::filesystem::canonical(path);
  return WaitFor([&] { return PositionIn(process, file) >= offset; });
}

}  // namespace corvane::testing
