#pragma once

#include <optional>

#include "text/runtime_error.h"

namespace corvane::testing {

// The ErrorCode a call raises, or nothing when it returns normally.
template <typename Call>
std::optional<ErrorCode> RaisedBy(Call&& call) {
  try {
    call();
  } catch (const RuntimeError& error) {
    return error.Code();
  }
  return std::nullopt;
}

}  // namespace corvane::testing
