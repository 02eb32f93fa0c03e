#include "io/file_errors.h"

#include <cerrno>

namespace corvane {

ErrorCode OpenFailureCode(int error, OpenMode mode, DirectoriesOnPath directories) {
  switch (error) {
    case EINTR:  // given up for a noted signal
      return ErrorCode::Interrupted;
    case ENOENT:
      return directories == DirectoriesOnPath::Exist ? ErrorCode::FileNotFound
                                                     : ErrorCode::PathNotFound;
    case ENOTDIR:
      return ErrorCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorCode::PathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:  // a mandatory lock or lease held by another program
      return ErrorCode::PermissionDenied;
    case EIO:
      return ErrorCode::DeviceError;
    case ENAMETOOLONG:
    case ELOOP:
      return ErrorCode::BadFileName;
    case ENXIO:
    case ENODEV:
      return ErrorCode::DeviceUnavailable;
    case ENOMEM:
      return ErrorCode::OutOfBufferMemory;
    default:  // EMFILE, ENFILE, ENOSPC, EDQUOT among them
      return mode == OpenMode::Reading ? ErrorCode::FileNotFound : ErrorCode::TooManyFiles;
  }
}

ErrorCode ReadFailureCode(int error) {
  switch (error) {
    case EINTR:
      return ErrorCode::Interrupted;
    case EIO:
      return ErrorCode::DeviceError;
    case EAGAIN:
    case EROFS:
    case ETXTBSY:
      return ErrorCode::PermissionDenied;
    default:
      return ErrorCode::PathFileAccessError;
  }
}

ErrorCode WriteFailureCode(int error) {
  switch (error) {
    case EINTR:
      return ErrorCode::Interrupted;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorCode::DiskFull;
    case EAGAIN:
    case EROFS:
    case ETXTBSY:
      return ErrorCode::PermissionDenied;
    // A report written to a pipe or FIFO whose reader has gone: the device
    // on the other end failed, which is not a denied access. SIGPIPE is
    // ignored from the console's start, so this arrives as an errno.
    case EPIPE:
    case EIO:
      return ErrorCode::DeviceError;
    case ENXIO:
    case ENODEV:
      return ErrorCode::DeviceUnavailable;
    default:
      return ErrorCode::PathFileAccessError;
  }
}

}  // namespace corvane
