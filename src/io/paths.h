#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The device names a path may give instead of a file.
enum class PathDevice { None, Keyboard, Screen, Console };

// Whether every directory before the last component is there, which tells a
// missing directory (76) from a missing file (53).
enum class DirectoriesOnPath { Exist, Missing };

struct ResolvedPath {
  // The name to hand to the system; empty for a device.
  std::string system_path;
  // Upper case, with the drive when one was given: what is shown and what a
  // second open is compared by.
  std::string full_path;
  PathDevice device = PathDevice::None;
  DirectoriesOnPath directories = DirectoriesOnPath::Exist;
};

// Turns a DOS-style path into the file it names. Every component is looked up
// without regard to the case of a to z; one that matches nothing is kept as
// written, so that a file created under it gets the user's spelling.
// Raises 52 (empty), 64 (bad name, ".." above the root), 68 (unmapped drive,
// unsupported device).
ResolvedPath ResolvePath(std::string_view path);

// The same, for a question about a path rather than an open: none where
// ResolvePath would raise.
std::optional<ResolvedPath> ResolvePathIfValid(std::string_view path);

// The directory a path that is not absolute is looked up from: the working
// directory, or the directory mapped to its drive letter. None for an
// absolute path, a device and a drive that is not mapped.
std::optional<std::string> LookupDirectory(std::string_view path);

}  // namespace corvane
