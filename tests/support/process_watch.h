#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace corvane::testing {

// Waits, up to a generous bound, until the running process sleeps in the
// kernel at this wait channel (/proc/PID/wchan), such as
// "wait_for_partner" in a FIFO's open or "pipe_write" on a full pipe.
// False when the bound passed first.
bool WaitForWaitChannel(pid_t process, std::string_view channel);

// Waits, up to a generous bound, until the process holds the file open and
// has read it to this offset. False when the bound passed first.
bool WaitUntilReadTo(pid_t process, const std::string& path, long long offset);

}  // namespace corvane::testing
