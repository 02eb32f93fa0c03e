#pragma once

namespace corvane {

// The whole run; never returns.
[[noreturn]] void RunCorvane(int argument_count, const char* const* arguments);

}  // namespace corvane
