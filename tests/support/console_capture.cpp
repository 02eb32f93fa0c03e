/*
 * Sends standard output to a temporary file, starts the console on it, runs the body and returns
 * the file's bytes.
 */
#include "support/console_capture.h"

#include <unistd.h>

#include "io/console.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace corvane::testing {

std::string ConsoleOutputOf(const std::function<void()>& body) {
  const TempDir dir;
  const int saved_output = ::dup(STDOUT_FILENO);
  Redirect(STDOUT_FILENO, dir.File("console"));
  StartConsole();
  // Standard output comes back whatever the body raises.
  struct Restore {
    int saved;
    ~Restore() {
      ::dup2(saved, STDOUT_FILENO);
      ::close(saved);
    }
  } restore{saved_output};
  body();
  // The result is built before restore is destroyed, so standard output still goes to the file
  // while it is read.
  return ReadBytes(dir.File("console"));
}

}  // namespace corvane::testing
