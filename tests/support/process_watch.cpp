/*
 * Follows another process through /proc, so that a test can act once it sleeps in a given place,
 * has read far enough or has ended. Each wait polls its condition through WaitFor and gives false
 * when the bound runs out. AtOrKilled takes such a result and kills the process on false, so a
 * failed test does not leave it running.
 */
#include "support/process_watch.h"

#include <signal.h>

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
  // With an error code, a directory that cannot be opened, as when the process is gone, gives an
  // empty loop and so -1.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(ProcessDirectory(process) + "/fd", error)) {
    std::error_code link_error;
    if (std::filesystem::read_symlink(entry.path(), link_error) != file) continue;
    std::ifstream info(ProcessDirectory(process) + "/fdinfo/" + entry.path().filename().string());
    std::string field;
    long long position = -1;
    while (info >> field) {
      // The number after "pos:" is the descriptor's offset. The first descriptor of the file that
      // has one decides.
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
    // Kernels differ in the prefix: "pipe_read" or "anon_pipe_read".
    return now.ends_with(channel);
  });
}

bool WaitUntilReadTo(pid_t process, const std::string& path, long long offset) {
  // The links in /proc hold resolved paths, so a path through a symbolic link would not match
  // unresolved. The file must exist already, or this throws.
  const std::filesystem::path file = std::filesystem::canonical(path);
  return WaitFor([&] { return PositionIn(process, file) >= offset; });
}

bool WaitForExit(pid_t process) {
  return WaitFor([&] {
    std::ifstream stat(ProcessDirectory(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command's closing parenthesis.
    const std::size_t paren = line.rfind(')');
    // No line means the process is gone. "Z" is one that has ended but is not yet reaped by its
    // parent. The last parenthesis is used because the command may contain one: "7 (a) b) Z" still
    // gives "Z".
    return paren == std::string::npos || line.substr(paren + 2, 1) == "Z";
  });
}

void SignalAndWaitForExit(pid_t process, int signal_number) {
  ::kill(process, signal_number);
  if (!WaitForExit(process)) ::kill(process, SIGKILL);
}

bool AtOrKilled(pid_t process, bool reached) {
  if (!reached) ::kill(process, SIGKILL);
  return reached;
}

}  // namespace corvane::testing
