#pragma once

#include <cstdint>
#include <exception>

namespace corvane {

// The numbers are the program's own interface: the error trap shows them and
// sysops look them up, so they must never be renumbered.
enum class ErrorCode : std::int16_t {
  // Not a number the trap shows: a signal asked the run to stop, and the
  // trap ends it by that signal after "! Interrupted".
  Interrupted = -1,
  ArgumentOutOfRange = 5,
  Overflow = 6,
  OutOfBufferMemory = 7,
  DivisionByZero = 11,
  TypeMismatch = 13,
  OutOfTextStorage = 14,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrChannel = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceError = 57,
  DiskFull = 61,
  InputPastEnd = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

// Why an operation failed, in more words than its code, for the line on
// standard error. The texts are the diagnostics' (driver/diagnostics.cpp).
enum class FailureReason : std::uint8_t {
  None,
  // A file opened for writing is one already open; the channel names it.
  SameFileAsOpenFile,
  SameFileAsConfiguration,
  // The report is not open on a dry run: its clash is checked by path.
  SameFileAsReport,
  SameFileAsHeader,
  SameFileAsFooter,
  EmptyPath,
  BadCharacterInName,
  AboveTheRoot,
  DriveNotMapped,
  DeviceNotThatWay,
  UnknownDevice,
  // A compressed log's data, told by its compression: damaged, or cut
  // short where a stream had not ended.
  DamagedGzipData,
  GzipDataCutShort,
  DamagedBzip2Data,
  Bzip2DataCutShort,
  DamagedXzData,
  XzDataCutShort,
  DamagedLzmaData,
  LzmaDataCutShort,
  DamagedLzipData,
  LzipDataCutShort,
  DamagedZstdData,
  ZstdDataCutShort,
  DamagedLz4Data,
  Lz4DataCutShort,
  // Bytes after a complete compressed stream that begin no other stream.
  TrailingData,
  // A compressed log whose decoder would need more memory than it may take.
  DecoderMemoryLimit,
  LineTooLong,
  // The copy of a report's old contents, kept beside it while the report
  // is also the header or footer, could not be made; the errno says why.
  OldContentsNotKept,
};

// What a RuntimeError knows beyond its code: the errno of the system call
// that failed, the program's own reason, and the channel of the open file
// concerned (0: none).
struct FailureCause {
  int system_error = 0;
  FailureReason reason = FailureReason::None;
  std::int16_t channel = 0;
};

// The one failure type of the program: raised where an operation fails,
// caught only by the error trap.
class RuntimeError : public std::exception {
 public:
  // Not inlined, so that the return address it records is the place that
  // raised the error; the fatal stop shows it.
  [[gnu::noinline]] explicit RuntimeError(ErrorCode code) noexcept;
  [[gnu::noinline]] RuntimeError(ErrorCode code, FailureCause cause) noexcept;

  ErrorCode Code() const noexcept { return code_; }
  const FailureCause& Cause() const noexcept { return cause_; }
  std::uint32_t Address() const noexcept { return address_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
  FailureCause cause_;
  std::uint32_t address_;
};

}  // namespace corvane
