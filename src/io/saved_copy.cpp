#include "io/saved_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "io/descriptor.h"
#include "io/file_errors.h"
#include "text/runtime_error.h"

namespace corvane {

namespace {

// Told apart from the report's own failures on standard error: the report
// itself could be written.
[[noreturn, gnu::always_inline]] inline void RaiseCopyFailure(ErrorCode code, int error) {
  throw RuntimeError(code, {.system_error = error, .reason = FailureReason::OldContentsNotKept});
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Descriptor CreateUnlinkedFile(const std::string& directory) {
  int descriptor =
      OpenRetrying(directory.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    // A file system without O_TMPFILE: a hidden named file, unlinked at once.
    std::string name = directory + "/.corvane-copy-XXXXXX";
    descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0) ::unlink(name.c_str());
  }
  if (descriptor < 0) {
    RaiseCopyFailure(OpenFailureCode(errno, OpenMode::Writing, DirectoriesOnPath::Exist), errno);
  }
  return Descriptor(descriptor);
}

// Copies from the first byte with positioned reads and writes, so the
// descriptors' own offsets do not matter. The errno of a failure, else 0;
// a failed read is told apart by the sign.
int CopyFromStart(int from, int to, OnSignal on_signal) {
  const std::unique_ptr<char[]> block(new char[kBlockSize]);
  off_t offset = 0;
  for (;;) {
    const ssize_t count = RetryingInterrupts(
        [&] { return ::pread(from, block.get(), kBlockSize, offset); }, on_signal);
    if (count < 0) return -errno;
    if (count == 0) return 0;
    const char* bytes = block.get();
    for (ssize_t left = count; left > 0;) {
      const ssize_t written = RetryingInterrupts(
          [&] { return ::pwrite(to, bytes, static_cast<std::size_t>(left), offset); }, on_signal);
      if (written < 0) return errno;
      if (written == 0) return ENOSPC;
      bytes += written;
      left -= written;
      offset += written;
    }
  }
}

}  // namespace

Descriptor SaveCopyOf(const Descriptor& report, const std::string& report_path) {
  // The report is open for writing only; it is read through a new open of
  // the very file on the descriptor, which nothing can swap meanwhile.
  const std::string reopened = "/proc/self/fd/" + std::to_string(report.Get());
  Descriptor original(OpenRetrying(reopened.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!original.IsOpen()) {
    original = Descriptor(OpenRetrying(report_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  }
  if (!original.IsOpen()) {
    RaiseCopyFailure(OpenFailureCode(errno, OpenMode::Reading, DirectoriesOnPath::Exist), errno);
  }
  Descriptor copy = CreateUnlinkedFile(DirectoryOf(report_path));
  const int error = CopyFromStart(original.Get(), copy.Get(), OnSignal::Stop);
  if (error < 0) RaiseCopyFailure(ReadFailureCode(-error), -error);
  if (error > 0) RaiseCopyFailure(WriteFailureCode(error), error);
  return copy;
}

Descriptor ReadingFromStart(const Descriptor& saved) {
  Descriptor copy(::fcntl(saved.Get(), F_DUPFD_CLOEXEC, 0));
  if (!copy.IsOpen() || ::lseek(copy.Get(), 0, SEEK_SET) != 0) {
    RaiseReadFailure(errno);
  }
  return copy;
}

int PutBackCopy(const Descriptor& saved, int report) {
  if (RetryingInterrupts([&] { return ::ftruncate(report, 0); }) != 0) return errno;
  const int error = CopyFromStart(saved.Get(), report, OnSignal::Retry);
  return error < 0 ? -error : error;
}

}  // namespace corvane
