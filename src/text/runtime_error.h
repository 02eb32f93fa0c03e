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

// What lies behind a code that several failures share, for diagnostics
// that name the cause; the trap shows the code alone.
enum class ErrorDetail : std::uint8_t {
  None,
  DamagedGzipData,
  DamagedBzip2Data,
  DamagedXzData,
  DamagedLzmaData,
  DamagedLzipData,
  DamagedZstdData,
  DamagedLz4Data,
  // Bytes after a complete compressed stream that begin no other stream.
  TrailingData,
  // A compressed log whose decoder would need more than kDecoderMemoryLimit.
  DecoderMemoryLimit,
};

// The one failure type of the program: raised where an operation fails,
// caught only by the error trap.
class RuntimeError : public std::exception {
 public:
  // Not inlined, so that the return address it records is the place that
  // raised the error; the fatal stop shows it.
  [[gnu::noinline]] explicit RuntimeError(ErrorCode code,
                                          ErrorDetail detail = ErrorDetail::None) noexcept;

  ErrorCode Code() const noexcept { return code_; }
  ErrorDetail Detail() const noexcept { return detail_; }
  std::uint32_t Address() const noexcept { return address_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
  ErrorDetail detail_;
  std::uint32_t address_;
};

}  // namespace corvane
