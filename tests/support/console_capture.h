#pragma once

#include <functional>
#include <string>

namespace corvane::testing {

// Runs the body in this process with the console on a stream route into a
// file, and returns what the console wrote.
std::string ConsoleOutputOf(const std::function<void()>& body);

}  // namespace corvane::testing
