// A log read as a file and the same bytes read through a pipe, written in
// small chunks, give the same report and stop with the same error, whatever
// compression the bytes show or fail to be: the file is looked at where it
// stands, the pipe by reading its first bytes. Only RuntimeError 5, 6 and
// 13 (the scan's), 57 (damaged data, trailing data) and 7 (a decoder's
// memory limit) come out. The first input byte sets the chunk size.
//
// The "pipe" is a SOCK_SEQPACKET socket: each read takes exactly one chunk,
// so the reads the program meets are set by the input alone, never by how
// busy the machine is, and a failing input fails again when replayed.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz_support.h"
#include "io/text_file.h"
#include "stats/daily_report.h"
#include "stats/session_assembler.h"

namespace {

using corvane::ErrorCode;
using corvane::FailureReason;
using corvane::RuntimeError;
using corvane::fuzz::Check;

constexpr corvane::Channel kLog = 1;
constexpr corvane::Channel kReport = 2;
// A small input may decode to gigabytes; both readings stop at this many
// line bytes, which keeps them equal.
constexpr std::size_t kLineBytesRead = std::size_t{4} << 20;
// A chunk longer than the read that takes it would be cut short on the
// socket; while an input this short is read, every read asks for more.
constexpr std::size_t kLongestInput = std::size_t{32} << 10;

struct Reading {
  ErrorCode code = ErrorCode::Interrupted;  // none
  FailureReason reason = FailureReason::None;
  bool failed = false;
};

Reading ScanInto(std::string_view log_path, const std::string& report_path) {
  Reading reading;
  try {
    corvane::OpenTextFile(log_path, kLog, corvane::OpenMode::Reading,
                          corvane::InputFormat::Recognise);
    corvane::OpenTextFile(report_path, kReport, corvane::OpenMode::Writing);
    corvane::DailyReport report(kReport, "n/a");
    corvane::SessionAssembler assembler(report);
    std::string line;
    for (std::size_t read = 0; read < kLineBytesRead && !corvane::AtEndOfFile(kLog);) {
      corvane::ReadLineInto(kLog, line);
      read += line.size() + 1;
      assembler.LineRead(line);
    }
  } catch (const RuntimeError& error) {
    corvane::fuzz::RequireCode(
        error, {ErrorCode::ArgumentOutOfRange, ErrorCode::Overflow, ErrorCode::TypeMismatch,
                ErrorCode::DeviceError, ErrorCode::OutOfBufferMemory});
    reading = {error.Code(), error.Cause().reason, true};
  }
  corvane::CloseChannels({kLog, kReport});
  return reading;
}

// Standard input becomes a socket that a thread fills chunk by chunk; the
// program reads "KYBD:" from it as from `zcat log.gz | corvane`, one chunk
// at each read.
Reading ScanFromPipe(std::string_view bytes, std::size_t chunk, const std::string& report_path) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0 ||
      ::dup2(ends[0], STDIN_FILENO) < 0) {
    corvane::fuzz::Fail("socketpair");
  }
  ::close(ends[0]);
  std::thread writer([&] {
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      const std::string_view piece = bytes.substr(at, chunk);
      // A write waits while the reader is behind, and libFuzzer's timer
      // signal may interrupt it: tried again, or the log would end early.
      // The scan may stop early; then the reader has gone.
      ssize_t written = 0;
      do {
        written = ::write(ends[1], piece.data(), piece.size());
      } while (written < 0 && errno == EINTR);
      if (written < 0) break;
    }
    ::close(ends[1]);
  });
  const Reading reading = ScanInto("KYBD:", report_path);
  // Gone, so that a writer still waiting on the socket is let go.
  const int null_device = ::open("/dev/null", O_RDONLY);
  ::dup2(null_device, STDIN_FILENO);
  ::close(null_device);
  writer.join();
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::SilenceStandardOutput();
  // A write to a socket whose reader stopped early must fail, not kill.
  ::signal(SIGPIPE, SIG_IGN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLongestInput) return 0;
  static const std::string log_path = corvane::fuzz::ScratchFile("binkley.log");
  static const std::string file_report = corvane::fuzz::ScratchFile("report.txt");
  static const std::string pipe_report = corvane::fuzz::ScratchFile("pipe_report.txt");
  const std::size_t chunk = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  corvane::fuzz::WriteBytes(log_path, bytes);

  const Reading from_file = ScanInto(log_path, file_report);
  const Reading from_pipe = ScanFromPipe(bytes, chunk, pipe_report);

  Check(from_file.failed == from_pipe.failed && from_file.code == from_pipe.code &&
            from_file.reason == from_pipe.reason,
        "a file and a pipe of the same bytes stop with different errors");
  Check(corvane::fuzz::ReadBytes(file_report) == corvane::fuzz::ReadBytes(pipe_report),
        "a file and a pipe of the same bytes give different reports");
  return 0;
}
