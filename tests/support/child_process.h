#pragma once

#include <fcntl.h>

#include <functional>
#include <string>

namespace corvane::testing {

// Runs the body in a child process, for code whose state is program-wide.
// The child's exit status is the body's result, or the code of the
// RuntimeError it raised; -1 when the child did not exit normally.
int ExitStatusInChild(const std::function<int()>& body);

// Points the descriptor at the file, opened with these flags.
void Redirect(int target, const std::string& path, int flags = O_WRONLY | O_CREAT | O_TRUNC);

}  // namespace corvane::testing
