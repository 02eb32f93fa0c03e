#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace corvane::testing {

// Waits, up to a generous bound, until the running process sleeps in the
// kernel at this wait channel (/proc/PID/wchan, matched at its end), such
// as "wait_for_partner" in a FIFO's open or "pipe_write" on a full pipe.
// False when the bound passed first.
bool WaitForWaitChannel(pid_t process, std::string_view channel);

// Waits, up to a generous bound, until the process holds the file open and
// has read it to this offset. False when the bound passed first.
bool WaitUntilReadTo(pid_t process, const std::string& path, long long offset);

// Waits, up to a generous bound, until the process has ended (and is left
// for its parent to reap). False when the bound passed first.
bool WaitForExit(pid_t process);

// Sends the signal once the process has reached the point given, then
// waits for it to end; kills it when it has not ended within the bound,
// so that a run that ignores the signal fails its test instead of hanging.
void SignalAndWaitForExit(pid_t process, int signal_number);

// The point was reached; when not, the process is killed so that the test
// fails instead of waiting on it for ever.
bool AtOrKilled(pid_t process, bool reached);

}  // namespace corvane::testing
