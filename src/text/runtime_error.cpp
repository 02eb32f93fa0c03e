/*
 * Builds the program's errors, each keeping the low 32 bits of the address its constructor returns
 * to.
 */
#include "text/runtime_error.h"

#include <cstdint>

namespace corvane {

RuntimeError::RuntimeError(ErrorCode code) noexcept
    : code_(code),
      address_(static_cast<std::uint32_t>(
          reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)))) {}

// Reads the return address itself: delegating to the other constructor could record a place in
// here, not the raiser's.
RuntimeError::RuntimeError(ErrorCode code, FailureCause cause) noexcept
    : code_(code),
      cause_(cause),
      address_(static_cast<std::uint32_t>(
          reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)))) {}

const char* RuntimeError::what() const noexcept { return "Corvane runtime error"; }

}  // namespace corvane
