#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

#include "io/interruption.h"

namespace corvane {

// The bytes of one read or write of a file: the log's blocks, the report's
// buffer, the saved copy's pieces and a compressed log's input.
inline constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

// What a system call that a signal interrupted before it did anything does
// next: tried again, or, where a run may wait on a FIFO's partner or a
// stalled reader, stopped when the signal was one that stops the run.
enum class OnSignal { Retry, Stop };

// Every call on a descriptor but the reads of a log (block_source.cpp)
// goes through this one loop. With OnSignal::Stop the call fails with
// EINTR once a signal is noted, which the caller raises as the stop.
template <typename Call>
auto RetryingInterrupts(Call call, OnSignal on_signal = OnSignal::Retry) {
  for (;;) {
    // A signal noted before the call would not interrupt a wait in it.
    if (on_signal == OnSignal::Stop && StopIsPending()) {
      errno = EINTR;
      return decltype(call())(-1);
    }
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// An open file descriptor, closed when its owner goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }

  // The errno of a failed close, else 0. Linux frees the descriptor even
  // when close reports EINTR, so that counts as closed.
  int Close() {
    const int descriptor = std::exchange(descriptor_, -1);
    if (descriptor < 0 || ::close(descriptor) == 0 || errno == EINTR) return 0;
    return errno;
  }

 private:
  int descriptor_ = -1;
};

// open(2) as one call; -1 with errno on failure. A FIFO's open waits for
// its partner, so a noted signal stops the run there.
inline int OpenRetrying(const char* path, int flags, mode_t permissions = 0) {
  return RetryingInterrupts([&] { return ::open(path, flags, permissions); }, OnSignal::Stop);
}

// Writes every byte; a write the system takes only in part is continued
// until it says why it stopped. The errno of that failure, else 0.
inline int WriteAll(int descriptor, const char* bytes, std::size_t count,
                    OnSignal on_signal = OnSignal::Retry) {
  while (count > 0) {
    const ssize_t written =
        RetryingInterrupts([&] { return ::write(descriptor, bytes, count); }, on_signal);
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace corvane
