#pragma once

#include <sys/stat.h>

#include <optional>
#include <string_view>

#include "io/descriptor.h"
#include "io/open_mode.h"
#include "io/paths.h"

namespace corvane {

// What makes two names the same file: only regular files have one.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> RegularFileIdentity(const struct stat& status);

// The identity a new open of the path would have, for the check against
// files already open; none for a file that is not there yet.
std::optional<FileIdentity> IdentityBeforeOpen(const ResolvedPath& resolved);

// True when both paths name one file: the same device and inode when it
// exists (a hard or symbolic link counts), else the same full path. For the
// guards that keep a run from writing over a file it reads. A path that
// cannot be resolved names no file here; its own open raises.
bool NameTheSameFile(std::string_view first, std::string_view second);

// True when the path names the file that has this full path and, when it
// is a regular file, this identity: the same test as NameTheSameFile, with
// one side already open.
bool NamesTheFile(std::string_view path, const std::string& full_path,
                  const std::optional<FileIdentity>& identity);

// The process's own standard output or error, when a path names one.
enum class StandardStream { None, Output, Error };

struct OpenedFile {
  Descriptor descriptor;
  struct stat status {};
  // Set when a path such as /dev/stdout was opened for writing: the
  // descriptor is a copy of the process's own, never a new open of the file
  // behind it, so `corvane >> all.txt` appends.
  StandardStream stream = StandardStream::None;
};

// Opens the file or device the path names. A file opened for writing keeps
// its old contents; a missing one is created under the name as written.
// Raises the open's ErrorCode, and 75 for a directory.
OpenedFile OpenResolvedPath(const ResolvedPath& resolved, OpenMode mode);

// Raises what OpenResolvedPath would for writing, found by access checks on
// the file and, for a missing one, its directory: nothing is opened, created
// or cut. A device or standard stream always passes.
void CheckResolvedPathForWriting(const ResolvedPath& resolved);

}  // namespace corvane
