#include "text/runtime_error.h"

#include <cstdint>

namespace corvane {

RuntimeError::RuntimeError(ErrorCode code, ErrorDetail detail) noexcept
    : code_(code),
      detail_(detail),
      address_(static_cast<std::uint32_t>(
          reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)))) {}

const char* RuntimeError::what() const noexcept { return "Corvane runtime error"; }

}  // namespace corvane
