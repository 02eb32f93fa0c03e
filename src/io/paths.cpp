/*
 * Resolving a path is text work first and a walk of the disk second. Resolve settles device names,
 * picks a starting directory (a drive's mapping, the working directory or the root), folds "." and
 * "..", and only then matches each component against what is on disk. It hands trouble back in its
 * result, which ResolvePath throws and ResolvePathIfValid turns into none. No state is kept
 * between calls: the environment and the directories are read afresh.
 */
#include "io/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "text/runtime_error.h"
#include "text/text.h"

namespace corvane {

namespace {

bool IsSeparator(char byte) { return byte == '\\' || byte == '/'; }

bool IsLetter(char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

bool IsValidComponent(std::string_view component, bool last) {
  constexpr std::string_view kForbidden = "\"+,:;<=>[]|";
  for (const char byte : component) {
    // Where char is signed, a byte from 128 up would count as below 32 without the cast and be
    // refused.
    if (static_cast<unsigned char>(byte) < 32 || kForbidden.find(byte) != std::string_view::npos) {
      return false;
    }
  }
  return !last || component.find_first_of("*?") == std::string_view::npos;
}

// Runs of separators and a trailing one give no empty components: "a//b/" gives "a" and "b". After
// the last component the start moves past the size, which ends the loop.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::string JoinSystemPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

enum class Lookup { Found, Absent, NoDirectory };

struct Entry {
  Lookup lookup = Lookup::Absent;
  std::string name;
};

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// An entry spelled exactly as asked for wins; otherwise the case-blind match
// that sorts first by bytes, so the choice does not depend on readdir order.
Entry FindEntry(const std::string& directory, std::string_view name) {
  struct stat status {};
  // Links are not followed, so a link whose target is gone still counts as an entry.
  if (::fstatat(AT_FDCWD, JoinSystemPath(directory, name).c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
      0) {
    return {Lookup::Found, std::string(name)};
  }
  if (errno == ENOTDIR) return {Lookup::NoDirectory, {}};
  const std::unique_ptr<DIR, DirectoryCloser> listing(::opendir(directory.c_str()));
  if (!listing) {
    // Not being allowed to list a directory does not make it missing.
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return {missing ? Lookup::NoDirectory : Lookup::Absent, {}};
  }
  Entry best;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view candidate(entry->d_name);
    // With both "Readme" and "README" there for "readme", the second wins, as 'E' sorts below 'e'.
    if (SameIgnoringCase(candidate, name) &&
        (best.lookup != Lookup::Found || candidate < best.name)) {
      best = {Lookup::Found, std::string(candidate)};
    }
  }
  return best;
}

// The device a name such as "KYBD:" gives, None for a disk path; the DOS
// devices that Linux has no counterpart for are unsupported.
std::optional<PathDevice> DeviceOf(std::string_view path) {
  // The colon must be the fifth byte, so "COM1" alone is a plain file name. What follows the colon
  // is ignored: "scrn:x" is the screen.
  if (path.size() < 5 || path[4] != ':') return PathDevice::None;
  const std::string name = UpperText(path.substr(0, 4));
  if (name == "KYBD") return PathDevice::Keyboard;
  if (name == "SCRN") return PathDevice::Screen;
  if (name == "CONS") return PathDevice::Console;
  for (const std::string_view other : {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"}) {
    if (name == other) return std::nullopt;
  }
  return PathDevice::None;
}

// The error_code form makes a working directory that cannot be read give none instead of throwing
// a filesystem_error.
std::optional<std::vector<std::string>> WorkingDirectoryComponents() {
  std::error_code error;
  const std::filesystem::path working = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return SplitComponents(working.native());
}

// Resolves the path, or says why it cannot be: the one place that knows
// the rules, for the raising and the asking form alike.
struct Failure {
  ErrorCode code;
  FailureReason reason;
};
// When failure is set, resolved holds only defaults, so callers look at failure first.
struct Resolution {
  ResolvedPath resolved;
  std::optional<Failure> failure;
};

Resolution Resolve(std::string_view path) {
  if (path.empty()) return {{}, Failure{ErrorCode::BadFileNameOrChannel, FailureReason::EmptyPath}};
  ResolvedPath resolved;
  const std::optional<PathDevice> device = DeviceOf(path);
  if (!device) return {{}, Failure{ErrorCode::DeviceUnavailable, FailureReason::UnknownDevice}};
  if (*device != PathDevice::None) {
    resolved.device = *device;
    resolved.full_path = UpperText(path.substr(0, 5));
    return {resolved, std::nullopt};
  }

  std::string root = "/";
  std::string shown_prefix;
  char shown_separator = '/';
  std::vector<std::string> components;
  std::string_view rest = path;
  // With CORVANE_DRIVE_C set to /mnt/c, "c:logs\..\a.txt" leaves the one component "a.txt". When
  // no entry matches it, the system path is "/mnt/c/a.txt" and the full path "C:\A.TXT".
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    // A drive's root and current directory are the same mapped directory.
    const char drive = UpperLetter(path[0]);
    const std::string variable = std::string("CORVANE_DRIVE_") + drive;
    const char* mapped = std::getenv(variable.c_str());
    if (mapped == nullptr || *mapped == '\0') {
      return {{}, Failure{ErrorCode::DeviceUnavailable, FailureReason::DriveNotMapped}};
    }
    root = mapped;
    shown_prefix = {drive, ':'};
    shown_separator = '\\';
    rest.remove_prefix(2);
  } else if (!IsSeparator(rest.front())) {
    std::optional<std::vector<std::string>> working = WorkingDirectoryComponents();
    if (!working) return {{}, Failure{ErrorCode::DeviceUnavailable, FailureReason::None}};
    // These names skip the check that written ones get, so a working directory such as /srv/a+b
    // can be used.
    components = std::move(*working);
  }

  const std::vector<std::string> written = SplitComponents(rest);
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::string& component = written[i];
    if (!IsValidComponent(component, i + 1 == written.size())) {
      return {{}, Failure{ErrorCode::BadFileName, FailureReason::BadCharacterInName}};
    }
    if (component == ".") continue;
    // This is done on the text before any lookup, so ".." after a link to a directory leads back
    // to where the link stands, not to the target's parent. A relative path can climb through the
    // working directory: in /home, "../x" is "/x", while "../../x" fails.
    if (component == "..") {
      if (components.empty()) {
        return {{}, Failure{ErrorCode::BadFileName, FailureReason::AboveTheRoot}};
      }
      components.pop_back();
      continue;
    }
    components.push_back(component);
  }

  std::string system_path = root;
  // The first component not found ends the lookups; the ones after it are appended as written.
  bool looking = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (looking) {
      const Entry entry = FindEntry(system_path, components[i]);
      if (entry.lookup == Lookup::Found) {
        components[i] = entry.name;
      } else {
        looking = false;
        const bool last = i + 1 == components.size();
        // For "/a/b/c", a missing "b" means a missing directory, while a missing "c" alone leaves
        // Exist. When "b" is a plain file, looking up "c" gives NoDirectory, which counts as
        // Missing even for the last component.
        if (entry.lookup == Lookup::NoDirectory || !last)
          resolved.directories = DirectoriesOnPath::Missing;
      }
    }
    system_path = JoinSystemPath(system_path, components[i]);
  }

  std::string shown = shown_prefix;
  for (const std::string& component : components) {
    shown += shown_separator;
    shown += UpperText(component);
  }
  // A bare root still shows its separator: "C:" gives "C:\".
  if (components.empty()) shown += shown_separator;

  resolved.system_path = std::move(system_path);
  resolved.full_path = std::move(shown);
  return {resolved, std::nullopt};
}

}  // namespace

std::optional<std::string> LookupDirectory(std::string_view path) {
  if (path.empty() || IsSeparator(path.front())) return std::nullopt;
  const std::optional<PathDevice> device = DeviceOf(path);
  // An unsupported device comes back as an empty optional, which also differs from None, so both
  // kinds of device end here.
  if (device != PathDevice::None) return std::nullopt;
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    const char* mapped =
        std::getenv((std::string("CORVANE_DRIVE_") + UpperLetter(path[0])).c_str());
    if (mapped == nullptr || *mapped == '\0') return std::nullopt;
    return std::string(mapped);
  }
  std::error_code error;
  const std::filesystem::path working = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return working.native();
}

ResolvedPath ResolvePath(std::string_view path) {
  Resolution resolution = Resolve(path);
  if (resolution.failure) {
    throw RuntimeError(resolution.failure->code, {.reason = resolution.failure->reason});
  }
  return std::move(resolution.resolved);
}

std::optional<ResolvedPath> ResolvePathIfValid(std::string_view path) {
  Resolution resolution = Resolve(path);
  if (resolution.failure) return std::nullopt;
  return std::move(resolution.resolved);
}

}  // namespace corvane
