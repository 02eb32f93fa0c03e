/*
 * Runs a test body in a forked child and turns its outcome into an exit status, and points a
 * descriptor at a file.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include "text/runtime_error.h"

namespace corvane::testing {

int ExitStatusInChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 0;
    // No exception may leave the child, or it would unwind into a second copy of the test run.
    try {
      status = body();
    } catch (const RuntimeError& error) {
      status = static_cast<int>(error.Code());
    } catch (...) {
      status = 254;
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Only the low 8 bits of a status survive, so 256 arrives as 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Redirect(int target, const std::string& path, int flags) {
  const int descriptor = ::open(path.c_str(), flags, 0600);
  ::dup2(descriptor, target);
  ::close(descriptor);
}

}  // namespace corvane::testing
