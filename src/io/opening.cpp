/*
 * Opens resolved paths as descriptors and tells whether two names mean one file. OpenResolvedPath
 * picks between a copy of a standard descriptor and a disk file, then takes the status from the
 * open descriptor and refuses directories. CheckResolvedPathForWriting foresees the failures of an
 * open for writing without creating anything. The comparisons rest on device and inode numbers
 * where both sides have them, and on the full path otherwise.
 */
#include "io/opening.h"

#include <fcntl.h>
#include <unistd.h>

#include "io/file_errors.h"

namespace corvane {

namespace {

// A copy of a standard descriptor, so that closing the channel leaves the
// process's own alone.
Descriptor CopyOfDescriptor(int standard, OpenMode mode) {
  const int copy = ::fcntl(standard, F_DUPFD_CLOEXEC, 0);
  // No path is looked up here, hence Exist. A closed standard descriptor gives EBADF, which
  // OpenFailureCode's default turns into FileNotFound for reading and TooManyFiles for writing.
  if (copy < 0) RaiseOpenFailure(errno, mode, DirectoriesOnPath::Exist);
  return Descriptor(copy);
}

// Compared as text with six fixed spellings; another name, such as /dev/fd/3, gives None.
StandardStream StandardStreamNamedBy(const ResolvedPath& resolved) {
  const std::string& path = resolved.system_path;
  if (path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1") {
    return StandardStream::Output;
  }
  if (path == "/dev/stderr" || path == "/dev/fd/2" || path == "/proc/self/fd/2") {
    return StandardStream::Error;
  }
  return StandardStream::None;
}

Descriptor OpenDiskFileForReading(const ResolvedPath& resolved) {
  const int descriptor =
      OpenRetrying(resolved.system_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) RaiseOpenFailure(errno, OpenMode::Reading, resolved.directories);
  return Descriptor(descriptor);
}

// With O_CREAT from the first open, so that the kernel's protections of
// files and FIFOs in sticky directories apply; never O_TRUNC, as the old
// contents stay until the first block goes out. A missing file is created
// under the name as the lookup kept it, spelled as the user wrote it.
Descriptor OpenDiskFileForWriting(const ResolvedPath& resolved) {
  const int descriptor =
      OpenRetrying(resolved.system_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor < 0) RaiseOpenFailure(errno, OpenMode::Writing, resolved.directories);
  return Descriptor(descriptor);
}

}  // namespace

std::optional<FileIdentity> RegularFileIdentity(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// For a device the identity is that of whatever standard output is connected to, so with output
// redirected to a regular file it equals that file's own. A missing file, a pipe, a terminal or a
// failed stat gives nullopt.
std::optional<FileIdentity> IdentityBeforeOpen(const ResolvedPath& resolved) {
  struct stat status {};
  const int result = resolved.device == PathDevice::None
                         ? ::stat(resolved.system_path.c_str(), &status)
                         : ::fstat(STDOUT_FILENO, &status);
  if (result != 0) return std::nullopt;
  return RegularFileIdentity(status);
}

bool NameTheSameFile(std::string_view first, std::string_view second) {
  const std::optional<ResolvedPath> first_resolved = ResolvePathIfValid(first);
  const std::optional<ResolvedPath> second_resolved = ResolvePathIfValid(second);
  if (!first_resolved || !second_resolved) return false;
  const std::optional<FileIdentity> first_identity = IdentityBeforeOpen(*first_resolved);
  const std::optional<FileIdentity> second_identity = IdentityBeforeOpen(*second_resolved);
  // Hard and symbolic links to one file match here although their paths differ. Two names for a
  // file not yet created have no identity, so their full paths decide.
  if (first_identity && second_identity) return first_identity == second_identity;
  return first_resolved->full_path == second_resolved->full_path;
}

// Like NameTheSameFile, but one side is already known by its path and identity, so only the other
// is looked up. An invalid path matches nothing.
bool NamesTheFile(std::string_view path, const std::string& full_path,
                  const std::optional<FileIdentity>& identity) {
  const std::optional<ResolvedPath> resolved = ResolvePathIfValid(path);
  if (!resolved) return false;
  const std::optional<FileIdentity> path_identity = IdentityBeforeOpen(*resolved);
  if (path_identity && identity) return path_identity == identity;
  return resolved->full_path == full_path;
}

OpenedFile OpenResolvedPath(const ResolvedPath& resolved, OpenMode mode) {
  OpenedFile opened;
  if (mode == OpenMode::Writing) opened.stream = StandardStreamNamedBy(resolved);
  if (resolved.device != PathDevice::None) {
    opened.descriptor =
        CopyOfDescriptor(mode == OpenMode::Reading ? STDIN_FILENO : STDOUT_FILENO, mode);
    if (mode == OpenMode::Writing) opened.stream = StandardStream::Output;
  } else if (opened.stream != StandardStream::None) {
    opened.descriptor = CopyOfDescriptor(
        opened.stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO, mode);
  } else if (mode == OpenMode::Reading) {
    opened.descriptor = OpenDiskFileForReading(resolved);
  } else {
    opened.descriptor = OpenDiskFileForWriting(resolved);
  }
  // Asked of the descriptor rather than the name, so the status describes what was really opened
  // even if the name has since been given to another file.
  if (::fstat(opened.descriptor.Get(), &opened.status) != 0) {
    RaiseOpenFailure(errno, mode, DirectoriesOnPath::Exist);
  }
  // Opening a directory with O_RDONLY succeeds, and a standard descriptor may be one too, so the
  // failure is raised here with the errno that an open for writing would give.
  if (S_ISDIR(opened.status.st_mode)) {
    throw RuntimeError(ErrorCode::PathFileAccessError, {.system_error = EISDIR});
  }
  if (mode == OpenMode::Reading && S_ISREG(opened.status.st_mode)) {
    ::posix_fadvise(opened.descriptor.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return opened;
}

// Reports only the state at the time of the call, so a later OpenResolvedPath can still fail.
void CheckResolvedPathForWriting(const ResolvedPath& resolved) {
  if (resolved.device != PathDevice::None ||
      StandardStreamNamedBy(resolved) != StandardStream::None)
    return;
  const std::string& path = resolved.system_path;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      throw RuntimeError(ErrorCode::PathFileAccessError, {.system_error = EISDIR});
    }
    // AT_EACCESS tests with the effective user and group, as the open itself will; the plain check
    // would use the real ones.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      RaiseOpenFailure(errno, OpenMode::Writing, DirectoriesOnPath::Exist);
    }
    return;
  }
  // Only a missing file in an existing directory goes on. ENOENT with Missing becomes
  // PathNotFound.
  if (errno != ENOENT || resolved.directories == DirectoriesOnPath::Missing) {
    RaiseOpenFailure(errno, OpenMode::Writing, resolved.directories);
  }
  // A missing file would be created: its directory must take a new entry.
  const std::size_t slash = path.rfind('/');
  // For /var/log/out.txt this is /var/log; for /out.txt the slash stands at 0 and an empty name
  // would result, so the root is named outright.
  const std::string directory =
      slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  // Creating an entry needs both write and search permission on the directory.
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    RaiseOpenFailure(errno, OpenMode::Writing, DirectoriesOnPath::Exist);
  }
}

}  // namespace corvane
