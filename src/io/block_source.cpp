#include "io/block_source.h"

#include <poll.h>

#include "io/file_errors.h"
#include "io/interruption.h"

namespace corvane {

namespace {

// A descriptor in non-blocking mode (a pipeline may hand one over as
// standard input) is waited for rather than read in a busy loop.
void WaitForInput(int descriptor) {
  pollfd waiting{descriptor, POLLIN, 0};
  ::poll(&waiting, 1, -1);
}

}  // namespace

// The one read loop: a signal that interrupts it, or that came since the
// last block, stops the run here.
std::size_t DescriptorSource::ReadBlock(char* into, std::size_t capacity) {
  for (;;) {
    StopIfInterrupted();
    const ssize_t count = ::read(descriptor_.Get(), into, capacity);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitForInput(descriptor_.Get());
    } else if (errno != EINTR) {
      RaiseReadFailure(errno);
    }
  }
}

}  // namespace corvane
