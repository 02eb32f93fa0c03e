#include "io/saved_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "io/descriptor.h"
#include "io/file_errors.h"
#include "io/opening.h"
#include "io/paths.h"

namespace corvane {

namespace {

std::string TemporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory != nullptr && *directory != '\0' ? directory : "/tmp";
}

Descriptor CreateUnlinkedFile() {
  const std::string directory = TemporaryDirectory();
  int descriptor =
      OpenRetrying(directory.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    // A file system without O_TMPFILE: a named file, unlinked at once.
    std::string name = directory + "/corvane-copy-XXXXXX";
    descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0) ::unlink(name.c_str());
  }
  if (descriptor < 0) {
    throw RuntimeError(OpenFailureCode(errno, OpenMode::Writing, DirectoriesOnPath::Exist));
  }
  return Descriptor(descriptor);
}

void CopyBytes(int from, int to) {
  const std::unique_ptr<char[]> block(new char[kBlockSize]);
  for (;;) {
    const ssize_t count = RetryingInterrupts([&] { return ::read(from, block.get(), kBlockSize); });
    if (count < 0) throw RuntimeError(ReadFailureCode(errno));
    if (count == 0) return;
    if (const int error = WriteAll(to, block.get(), static_cast<std::size_t>(count))) {
      throw RuntimeError(WriteFailureCode(error));
    }
  }
}

}  // namespace

std::optional<Descriptor> SaveCopyOf(std::string_view path) {
  const ResolvedPath resolved = ResolvePath(path);
  // Only a regular file has an identity; a FIFO or device is never opened.
  if (resolved.device != PathDevice::None || !IdentityBeforeOpen(resolved)) return std::nullopt;
  const OpenedFile original = OpenResolvedPath(resolved, OpenMode::Reading);
  Descriptor copy = CreateUnlinkedFile();
  CopyBytes(original.descriptor.Get(), copy.Get());
  return copy;
}

Descriptor ReadingFromStart(const Descriptor& saved) {
  Descriptor copy(::fcntl(saved.Get(), F_DUPFD_CLOEXEC, 0));
  if (!copy.IsOpen() || ::lseek(copy.Get(), 0, SEEK_SET) != 0) {
    throw RuntimeError(ReadFailureCode(errno));
  }
  return copy;
}

}  // namespace corvane
